#include "hosted/StillLoadingWatch.h"

#include <glib.h>

namespace velmora {

void StillLoadingWatch::Start() {
  Stop();
  timer_ = g_timeout_add_seconds(kSeconds, on_timeout, this);
}

void StillLoadingWatch::Stop() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
  parsed_ = false;
  readWanted_ = false;
}

void StillLoadingWatch::Parsed() {
  parsed_ = true;
  if (readWanted_ && loading_()) {
    readWanted_ = false;
    readEarly_();
  }
}

// The page is still loading a while after it was shown: read what is there once its document is
// parsed.
int StillLoadingWatch::on_timeout(void* data) {
  auto& self = *static_cast<StillLoadingWatch*>(data);
  self.timer_ = 0;
  if (self.loading_()) {
    self.readWanted_ = true;
    if (self.parsed_) self.Parsed();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace velmora
