// An endless feed read to its end: a page that loads more as it is scrolled is scrolled down one
// screen at a time, in its own view, until no new picture has come for two seconds or the most
// screens have passed.
#pragma once

#include <glibmm/main.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

class WebKitBrowserControl;

class FeedScroll {
 public:
  // The feed has ended when no new picture has come for this long.
  static constexpr unsigned kQuietMs = 2000;
  // A screen is scrolled at most this often.
  static constexpr unsigned kScreenMs = 400;

  // Starts scrolling `control`'s page. `done` is called once, from the main loop, with the
  // screens scrolled; never after this is gone.
  FeedScroll(WebKitBrowserControl& control, unsigned mostScreens,
             std::function<void(unsigned screens)> done);
  ~FeedScroll();
  FeedScroll(const FeedScroll&) = delete;
  FeedScroll& operator=(const FeedScroll&) = delete;

 private:
  bool Tick();
  void ScrollOneScreen();

  WebKitBrowserControl& control_;
  unsigned mostScreens_;
  std::function<void(unsigned)> done_;
  sigc::connection timer_;
  std::size_t pictures_ = 0;
  unsigned screens_ = 0;
  std::int64_t lastNew_ = 0;
  std::int64_t lastScroll_ = 0;
  // Whether the last scroll moved the page; unknown until the engine answers.
  bool moved_ = true;
  std::shared_ptr<FeedScroll*> self_;
};

}  // namespace velmora
