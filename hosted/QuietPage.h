// When a page loaded in a browser control is ready to be analysed: it has been read once its load
// finished (or, for a page that never finishes, read while still loading once the bounded wait is
// over), and it is quiet: no new picture has come for a while. The pages loaded without a window
// (velmora-analyze --live, the pages a gallery walk follows) wait for this before their census is
// taken.
#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <functional>

namespace velmora {

class BrowserControl;

class QuietPage {
 public:
  // Longest wait for the page to load and its pictures to stop coming, in all.
  static constexpr unsigned kMostSeconds = 30;
  // The page is quiet when no new picture has come for this long.
  static constexpr unsigned kQuietMs = 1000;

  enum class Outcome {
    kQuiet,         // read when finished, and quiet
    kStillLoading,  // read, but still loading (or its pictures still coming) when the wait ended
    kNoRead,        // the wait ended with no read at all
  };

  // Starts watching `control` (before it is asked to load the page). `done` is called once, from
  // the main loop; never after the watch is gone.
  QuietPage(BrowserControl& control, std::function<void(Outcome)> done,
            unsigned mostSeconds = kMostSeconds, unsigned quietMs = kQuietMs);
  ~QuietPage();
  QuietPage(const QuietPage&) = delete;
  QuietPage& operator=(const QuietPage&) = delete;

  // A new picture came: the page is not quiet yet (also called by the control's PicturesLoaded).
  void PictureCame();

 private:
  static int on_tick(void* data);
  void Check();

  BrowserControl& control_;
  std::function<void(Outcome)> done_;
  sigc::connection onRead_, onPicture_;
  unsigned timer_ = 0;
  std::int64_t start_ = 0;
  std::int64_t lastPicture_ = 0;
  std::int64_t most_ = 0;
  std::int64_t quiet_ = 0;
  bool read_ = false;
  bool finished_ = false;
};

}  // namespace velmora
