// Pages loaded without a window, a few at a time: each in a browser control (scripts on, the same
// page read and record of pictures as the Browser tab) inside an offscreen window; the controls
// are kept for the next pages and share one web process.
// Once a page is quiet (QuietPage) it is analysed with its work files in memory, the bytes the
// engine holds for its pictures are taken, and the page is let go: what is handed back is the
// analysis and the bytes, never the view.
#pragma once

#include <glibmm/bytes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/AnalyzePage.h"

namespace velmora {

class BrowserEngine;
class WebKitBrowserControl;

class BackgroundPages {
 public:
  // Pages loading at once, at the most.
  static constexpr std::size_t kMostAtOnce = 4;
  // A page read in the background is taken once no new picture has come for this long after its
  // read (a picture a script puts in on load comes well within it).
  static constexpr unsigned kQuietMs = 250;

  struct Loaded {
    std::string address;  // as asked
    SharedAnalysis page;  // null when the page could not be had
    std::string failure;  // why not; or what was odd ("still loading after 30 s")
    // The bytes the engine held for each entry's picture, by the picture's address.
    std::unordered_map<std::string, Glib::RefPtr<Glib::Bytes>> bytes;
  };
  using Done = std::function<void(Loaded)>;

  // `mostSeconds`: the bounded wait for each page (QuietPage). With `relatedTo` (the view that
  // shows the first page), the views share its web process: the pages walked cost no process
  // of their own.
  explicit BackgroundPages(BrowserEngine& engine, unsigned mostSeconds = 30,
                           WebKitBrowserControl* relatedTo = nullptr);
  ~BackgroundPages();
  BackgroundPages(const BackgroundPages&) = delete;
  BackgroundPages& operator=(const BackgroundPages&) = delete;

  // How many more pages may start loading now.
  std::size_t Room() const noexcept;
  // Starts loading `address` (when there is no room, it waits for a page before to end). `done`
  // is called once, from the main loop, unless CancelAll comes first. With `scrollScreens`, the
  // quiet page is scrolled as an endless feed (FeedScroll) up to that many screens, and read
  // again, before it is analysed.
  void Load(const std::string& address, Done done, unsigned scrollScreens = 0);
  // Every page under way or waiting is let go; their `done` never comes.
  void CancelAll();
  // Pages loading or waiting.
  std::size_t Pending() const noexcept { return jobs_.size() + waiting_.size(); }

 private:
  struct View;
  struct Job;
  // A view for the next page: one kept, or a new one while there are fewer than kMostAtOnce;
  // null when all are busy.
  std::unique_ptr<View> TakeView();
  void StartWaiting();
  void Finish(Job* job);
  void ReleaseMemory();
  // The quiet page analysed, and the bytes of its pictures asked for.
  void Take(Job* job);

  BrowserEngine& engine_;
  unsigned mostSeconds_;
  std::list<std::unique_ptr<Job>> jobs_;
  std::vector<std::unique_ptr<View>> idle_;
  std::size_t views_ = 0;  // busy, kept, or on their way back
  // The view whose web process the views share: `relatedTo`, else the first view.
  WebKitBrowserControl* related_ = nullptr;
  WebKitBrowserControl* anchor_ = nullptr;
  // Counts the cancels: a view on its way back from before one goes.
  std::uint64_t generation_ = 0;
  struct Waiting {
    std::string address;
    Done done;
    unsigned scrollScreens = 0;
  };
  std::list<Waiting> waiting_;
  // Answers of the engine that come after this is gone find it expired.
  std::shared_ptr<BackgroundPages*> self_;
};

}  // namespace velmora
