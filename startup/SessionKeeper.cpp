#include "startup/SessionKeeper.h"

#include <fcntl.h>
#include <glib.h>
#include <glibmm/main.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <thread>
#include <utility>

#include "common/ReplaceFile.h"
#include "hosted/BrowserControl.h"

namespace velmora {

namespace {

std::filesystem::path CrashesFile(const SessionFile& file) {
  return file.File().parent_path() / "session.crashes";
}

}  // namespace

SessionKeeper::SessionKeeper(SessionFile file, std::chrono::milliseconds delay,
                             std::chrono::milliseconds survived)
    : file_(std::move(file)), delay_(delay) {
  // A run that has just ended (killed a moment ago) may not have let go yet: it is given a second.
  // After that, another run that holds the file is going on: its mark is no crash and its windows
  // are its own.
  for (int tries = 0; !TakeTheFile(); ++tries) {
    if (tries == 50) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  last_ = file_.Read();
  CountCrashes(survived);
  // From now on a crash leaves the mark; the windows of last time stay until this run has its
  // own.
  lastClosed_ = last_.windows;
  Save(true);
}

SessionKeeper::~SessionKeeper() {
  pending_.disconnect();
  survived_.disconnect();
  for (Tracked& tracked : tracked_) tracked.titles.disconnect();
  if (lock_ >= 0) close(lock_);
}

bool SessionKeeper::TakeTheFile() {
  if (keeps_) return true;
  const std::filesystem::path lockFile = file_.File().parent_path() / "session.lock";
  std::error_code ignored;  // a folder that cannot be made fails the open below
  std::filesystem::create_directories(lockFile.parent_path(), ignored);
  const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lock_ = fd;
  } else {
    const bool heldByAnother = fd >= 0 && errno == EWOULDBLOCK;
    if (fd >= 0) close(fd);
    if (heldByAnother) return false;
    // No lock to be had here: the file is kept as by the one run there is.
  }
  keeps_ = true;
  return true;
}

void SessionKeeper::CountCrashes(std::chrono::milliseconds survived) {
  if (!last_.running) {
    WriteCrashes(0);
    return;
  }
  // A count that is not a small number is taken as none: the windows come back.
  int before = 0;
  g_autofree gchar* text = nullptr;
  if (g_file_get_contents(CrashesFile(file_).c_str(), &text, nullptr, nullptr)) {
    const std::string_view count(text);
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), before);
    if (error != std::errc() || end != count.data() + count.size() || before < 0 || before > 1000) {
      before = 0;
    }
  }
  crashes_ = before + 1;
  WriteCrashes(crashes_);
  if (crashes_ > kMostRestoresInARow) {
    crashesNote_ = "Velmora ended unexpectedly soon after each of its last " +
                   std::to_string(crashes_ - 1) +
                   " starts, so the pages of last time were not opened again; History has them";
  }
  survived_ = Glib::signal_timeout().connect(
      [this] {
        WriteCrashes(0);
        return false;
      },
      static_cast<unsigned>(survived.count()));
}

void SessionKeeper::WriteCrashes(int crashes) const {
  // Best effort: without the count, windows come back after every crash, as they always did.
  ReplaceFile(CrashesFile(file_), std::to_string(crashes), false);
}

std::vector<SessionWindow> SessionKeeper::WindowsToRestore(bool startWithLastPages) const {
  if (crashes_ > kMostRestoresInARow) return {};
  if (last_.running || startWithLastPages) return last_.windows;
  return {};
}

void SessionKeeper::Track(const void* window, BrowserControl& pane) {
  Untrack(window);
  ended_ = false;
  // A page committed in the pane raises TitleChange as well as a new title does.
  tracked_.push_back(
      Tracked{window, &pane, pane.TitleChange.connect([this](const std::string&) { Changed(); })});
  Changed();
}

void SessionKeeper::Untrack(const void* window) {
  const auto found = std::find_if(tracked_.begin(), tracked_.end(),
                                  [window](const Tracked& t) { return t.window == window; });
  if (found == tracked_.end()) return;
  if (tracked_.size() == 1) lastClosed_ = Windows();
  found->titles.disconnect();
  tracked_.erase(found);
  Changed();
}

void SessionKeeper::EndCleanly() {
  pending_.disconnect();
  if (survived_.connected()) {
    survived_.disconnect();
    WriteCrashes(0);
  }
  Save(false);
  ended_ = true;
}

void SessionKeeper::Changed() {
  if (ended_ || pending_.connected()) return;
  pending_ = Glib::signal_timeout().connect(
      [this] {
        Save(true);
        return false;
      },
      static_cast<unsigned>(delay_.count()));
}

void SessionKeeper::Save(bool running) {
  pending_.disconnect();
  if (!TakeTheFile()) return;
  // A failed write leaves the file of the last save; the next change tries again.
  if (file_.Write(Session{running, Windows()})) return;
  Saved.emit();
}

std::vector<SessionWindow> SessionKeeper::Windows() const {
  if (tracked_.empty()) return lastClosed_;
  std::vector<SessionWindow> windows;
  for (const Tracked& tracked : tracked_) {
    const BrowserControl& pane = *tracked.pane;
    windows.push_back(SessionWindow{pane.LocationURL(), pane.LocationName(), pane.SessionState()});
  }
  return windows;
}

}  // namespace velmora
