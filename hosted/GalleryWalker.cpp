/*
 * Walks gallery pages. walk_ picks the addresses, and pages_ loads them in the background, only as
 * many as it has room for. Each arrival goes back to the walk, hands the bytes of the kept
 * pictures to keep_, emits Changed and asks for more. Finished fires once per run, either when
 * nothing is left to walk or load, or on Cancel. Widen reopens a finished walk.
 */
#include "hosted/GalleryWalker.h"

#include <utility>

namespace velmora {

GalleryWalker::GalleryWalker(BrowserEngine& engine, SharedAnalysis first, WalkChoice choice,
                             Keep keep, unsigned mostSecondsPerPage,
                             WebKitBrowserControl* relatedTo)
    : walk_(std::move(first), choice),
      keep_(std::move(keep)),
      pages_(engine, mostSecondsPerPage, relatedTo) {}

GalleryWalker::~GalleryWalker() {
  // The pending loads hold callbacks that capture this.
  pages_.CancelAll();
}

void GalleryWalker::Start() {
  if (started_) return;
  started_ = true;
  LoadMore();
}

void GalleryWalker::Cancel() {
  if (done_) return;
  cancelled_ = true;
  walk_.Cancel();
  pages_.CancelAll();
  End();
}

void GalleryWalker::Widen(WalkChoice choice) {
  walk_.Widen(choice);
  // Reopens a finished or cancelled walk, so Finished can fire again later.
  done_ = false;
  cancelled_ = false;
  started_ = true;
  LoadMore();
}

void GalleryWalker::LoadMore() {
  for (const WalkStep& step : walk_.Next(pages_.Room())) {
    // A feed is scrolled a screen for each page asked.
    const unsigned screens =
        step.why == WalkStep::Why::Feed ? static_cast<unsigned>(walk_.Choice().pages) : 0;
    pages_.Load(
        step.address, [this](BackgroundPages::Loaded loaded) { Arrived(std::move(loaded)); },
        screens);
  }
  // LoadMore runs after each arrival, so the last arrival to come ends the walk here.
  if (walk_.Done() && pages_.Pending() == 0) End();
}

void GalleryWalker::Arrived(BackgroundPages::Loaded loaded) {
  // Loads that arrive after End, for example after Cancel, are dropped.
  if (done_) return;
  // A failure is recorded even when a page came with it.
  if (!loaded.failure.empty()) problems_.push_back(loaded.address + ": " + loaded.failure);
  if (loaded.page) {
    walk_.Arrived(loaded.address, *loaded.page);
    // The bytes of the pictures the walk keeps; the page and the rest of its bytes go.
    if (keep_) {
      for (const PictureEntry& entry : walk_.Entries()) {
        const auto found = loaded.bytes.find(entry.picture.url);
        if (found != loaded.bytes.end()) keep_(found->first, found->second, entry.picture.type);
      }
    }
  } else {
    walk_.Failed(loaded.address, loaded.failure);
  }
  Changed.emit();
  LoadMore();
}

void GalleryWalker::End() {
  // End is reached from both Cancel and LoadMore, and Finished fires once.
  if (done_) return;
  done_ = true;
  Finished.emit();
}

}  // namespace velmora
