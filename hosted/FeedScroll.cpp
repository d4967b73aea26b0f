/*
 * Reads an endless feed by scrolling the control's view one screen with a script, then checking on
 * a 100 ms timer whether new pictures have arrived. The script answers asynchronously. Its
 * callback holds a heap-allocated weak pointer to self_, so an answer that comes after destruction
 * finds nothing to write to and only frees that pointer.
 */
#include "hosted/FeedScroll.h"

#include <glib.h>
#include <webkit2/webkit2.h>

#include "hosted/WebKitBrowserControl.h"

namespace velmora {

namespace {

constexpr unsigned kTickMs = 100;

// Scrolls one screen down; answers whether the page moved (at its end it does not).
constexpr const char* kScrollScript =
    "(() => { const e = document.scrollingElement || document.documentElement;"
    " const before = e.scrollTop; window.scrollBy(0, window.innerHeight);"
    " return e.scrollTop > before; })()";

std::int64_t NowMs() {
  return g_get_monotonic_time() / 1000;
}

}  // namespace

FeedScroll::FeedScroll(WebKitBrowserControl& control, unsigned mostScreens,
                       std::function<void(unsigned)> done)
    : control_(control),
      mostScreens_(mostScreens),
      done_(std::move(done)),
      pictures_(control.LoadedPictures().size()),
      self_(std::make_shared<FeedScroll*>(this)) {
  // The quiet time counts from the start, so a feed that never brings a picture ends after
  // kQuietMs.
  lastNew_ = NowMs();
  ScrollOneScreen();
  timer_ = Glib::signal_timeout().connect([this] { return Tick(); }, kTickMs);
}

FeedScroll::~FeedScroll() {
  timer_.disconnect();
}

void FeedScroll::ScrollOneScreen() {
  ++screens_;
  lastScroll_ = NowMs();
  // The page is taken to have moved until the script answers otherwise.
  moved_ = true;
  webkit_web_view_evaluate_javascript(
      control_.View(), kScrollScript, -1, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        auto* owner = static_cast<std::weak_ptr<FeedScroll*>*>(data);
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (const auto self = owner->lock())
          (*self)->moved_ = value != nullptr && jsc_value_to_boolean(value);
        // Each scroll allocates one weak pointer, and its callback frees it.
        delete owner;
      },
      new std::weak_ptr<FeedScroll*>(self_));
}

bool FeedScroll::Tick() {
  const std::size_t now = pictures_ + control_.LoadedPictures(pictures_).size();
  const std::int64_t time = NowMs();
  if (now > pictures_) {
    pictures_ = now;
    lastNew_ = time;
  }
  const bool quiet = time - lastNew_ >= kQuietMs;
  // Example: with mostScreens_ 3, the earliest end is the first tick at least 400 ms after the
  // third scroll.
  if (quiet || (screens_ >= mostScreens_ && time - lastScroll_ >= kScreenMs)) {
    timer_.disconnect();
    // The caller may let this go from `done`.
    auto done = std::move(done_);
    // Once `done` has run, no member is touched, since this may already be gone.
    done(screens_);
    return false;
  }
  // A page at its end is scrolled again only once it has grown (a picture came since).
  if (screens_ < mostScreens_ && time - lastScroll_ >= kScreenMs &&
      (moved_ || lastNew_ > lastScroll_))
    ScrollOneScreen();
  return true;
}

}  // namespace velmora
