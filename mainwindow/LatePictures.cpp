#include "mainwindow/LatePictures.h"

#include <glibmm/main.h>

namespace velmora {

LatePictures::LatePictures(BrowserControl& page, BrowserControl& gallery, const WorkFiles& files)
    : page_(page), gallery_(gallery), files_(files) {
  connections_.push_back(page_.PicturesLoaded.connect([this] { PicturesLoaded(); }));
  // A new load: what arrives belongs to the next analysis, which takes it in.
  connections_.push_back(page_.DownloadBegin.connect([this] {
    analysis_.reset();
    timer_.disconnect();
  }));
}

LatePictures::~LatePictures() {
  timer_.disconnect();
  for (sigc::connection& c : connections_) c.disconnect();
}

void LatePictures::Follow(SharedAnalysis page) {
  // A new page's analysis took in every picture so far; a new version, those it was made of.
  if (!analysis_ || !page || analysis_->snapshot != page->snapshot) timer_.disconnect();
  analysis_ = std::move(page);
}

void LatePictures::PicturesLoaded() {
  if (!analysis_ || timer_.connected()) return;
  timer_ = Glib::signal_timeout().connect(
      [this] {
        Refresh();
        return false;
      },
      kIntervalMs);
}

void LatePictures::Refresh() {
  const SharedAnalysis next = WithLatePictures(analysis_, page_.LoadedPictures(), files_);
  if (next == analysis_) return;
  const bool galleryChanged = next->galleryDigest != analysis_->galleryDigest;
  analysis_ = next;
  Updated.emit(next);
  // The same file again: the pane keeps its scroll position when it reloads it.
  if (galleryChanged) gallery_.Refresh();
}

}  // namespace velmora
