// A walk from the page shown over the pages it leads to (PageWalk: the full picture behind each
// thumbnail, the next pages of a gallery): the pages the walk asks for are loaded in the
// background (BackgroundPages, a few at once), each page's analysis is handed to the walk and the
// page let go, and the bytes the engine loaded for the pictures the walk keeps are handed to
// `keep`, so that saving them asks no server again.
#pragma once

#include <glibmm/bytes.h>
#include <sigc++/signal.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis/PageWalk.h"
#include "hosted/BackgroundPages.h"
#include "hosted/QuietPage.h"

namespace velmora {

class GalleryWalker {
 public:
  using Keep = std::function<void(const std::string& url, const Glib::RefPtr<Glib::Bytes>& bytes,
                                  const std::string& mimeType)>;

  // With `relatedTo` (the view showing the first page), the pages walked share its web process.
  GalleryWalker(BrowserEngine& engine, SharedAnalysis first, WalkChoice choice, Keep keep,
                unsigned mostSecondsPerPage = 30, WebKitBrowserControl* relatedTo = nullptr);
  ~GalleryWalker();
  GalleryWalker(const GalleryWalker&) = delete;
  GalleryWalker& operator=(const GalleryWalker&) = delete;

  // Starts loading what the walk asks for first.
  void Start();
  // Lets every page under way go; what was found stays.
  void Cancel();
  // Takes in more (PageWalk::Widen) and goes on; an ended walk begins again, and raises Finished
  // again when it ends.
  void Widen(WalkChoice choice);
  bool Done() const noexcept { return done_; }
  bool Cancelled() const noexcept { return cancelled_; }

  PageWalk::Progress Now() const { return walk_.Now(); }
  // One entry per picture over the pages walked so far (PageWalk::Entries).
  const std::vector<PictureEntry>& Entries() const { return walk_.Entries(); }
  // The pages that could not be had, or were taken while still loading: "ADDRESS: why".
  const std::vector<std::string>& Problems() const noexcept { return problems_; }

  // A page arrived or failed: the entries or the progress changed.
  sigc::signal<void()> Changed;
  // The walk is over (all done, or cancelled); raised once.
  sigc::signal<void()> Finished;

 private:
  void LoadMore();
  void Arrived(BackgroundPages::Loaded loaded);
  void End();

  PageWalk walk_;
  Keep keep_;
  BackgroundPages pages_;
  std::vector<std::string> problems_;
  bool started_ = false;
  bool done_ = false;
  bool cancelled_ = false;
};

}  // namespace velmora
