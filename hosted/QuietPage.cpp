/*
 * Decides when a watched page is ready. A 50 ms main-loop timer runs Check, which waits until the
 * page has been read and no picture has come for the quiet interval, or until the overall limit
 * passes. DownloadComplete and PicturesLoaded both move the quiet clock forward. Once an outcome
 * is chosen, the timer and both connections are dropped before `done` runs.
 */
#include "hosted/QuietPage.h"

#include <glib.h>

#include "hosted/BrowserControl.h"

namespace velmora {

namespace {
constexpr unsigned kTickMs = 50;
}

QuietPage::QuietPage(BrowserControl& control, std::function<void(Outcome)> done,
                     unsigned mostSeconds, unsigned quietMs)
    : control_(control),
      done_(std::move(done)),
      start_(g_get_monotonic_time()),
      lastPicture_(start_),
      most_(static_cast<std::int64_t>(mostSeconds) * G_USEC_PER_SEC),
      quiet_(static_cast<std::int64_t>(quietMs) * 1000) {
  // A read counts as a picture arriving, so quiet is measured from the read as well; finished_
  // notes whether loading had already ended at that read.
  onRead_ = control.DownloadComplete.connect([this](const SharedSnapshot&) {
    read_ = true;
    finished_ = !control_.PageStillLoading();
    PictureCame();
  });
  onPicture_ = control.PicturesLoaded.connect([this] { PictureCame(); });
  timer_ = g_timeout_add(kTickMs, &QuietPage::on_tick, this);
}

QuietPage::~QuietPage() {
  onRead_.disconnect();
  onPicture_.disconnect();
  if (timer_ != 0) g_source_remove(timer_);
}

void QuietPage::PictureCame() {
  lastPicture_ = g_get_monotonic_time();
}

int QuietPage::on_tick(void* data) {
  static_cast<QuietPage*>(data)->Check();
  // The timer keeps running; Check removes it itself once it decides.
  return G_SOURCE_CONTINUE;
}

void QuietPage::Check() {
  const std::int64_t now = g_get_monotonic_time();
  // With the defaults, a page read at 5 s that never finishes counts as loaded from 29 s on, so it
  // ends as kStillLoading as soon as it is also quiet.
  const bool over = now - start_ >= most_;
  // A page that keeps loading is taken as it was read, a second before the wait ends.
  const bool loaded = finished_ || (read_ && now - start_ >= most_ - G_USEC_PER_SEC);
  const bool quiet = now - lastPicture_ >= quiet_;
  Outcome outcome;
  if (loaded && quiet) {
    outcome = finished_ ? Outcome::kQuiet : Outcome::kStillLoading;
  } else if (over) {
    outcome = read_ ? Outcome::kStillLoading : Outcome::kNoRead;
  } else {
    return;
  }
  // Everything is cut before `done`, so no later tick or signal reaches a destroyed watch.
  g_source_remove(timer_);
  timer_ = 0;
  onRead_.disconnect();
  onPicture_.disconnect();
  // `done` may destroy this watch: nothing of it is used after.
  auto done = std::move(done_);
  done(outcome);
}

}  // namespace velmora
