// Keeps the session file (common/SessionFile.h) up to date while the program runs, so that the
// pages come back after a crash: the program hands it the Browser pane of each main window as the
// window opens (Track) and closes (Untrack), and the keeper writes the windows' pages and
// back/forward lists about a second after a change (a window opens or closes, its pane commits a
// page or its title changes), one write for a burst of changes. A private window is simply not
// tracked: nothing of it reaches the file.
//
// At start the keeper reads what the last run left and marks the file as running; at a normal
// exit the program calls EndCleanly. The next start then restores the windows of last time after
// a crash, and after a normal exit only with the setting "Start with the pages of last time".
//
// One run at a time keeps the file: the keeper holds a lock ("session.lock" beside the file) for
// as long as it lives, and the kernel lets it go when the run ends, however it ends. A run started
// while another holds it (the program opened again from the desktop; a run killed a moment before
// is waited for up to a second) restores nothing, tells of no crash (the mark is the other run's)
// and leaves the file to the other run; it takes the file over at its next change once the other
// run has ended.
//
// A page that makes the program crash as soon as it comes back would bring it down at every
// start: the keeper counts the starts after a crash in a row ("session.crashes" beside the file),
// and after kMostRestoresInARow of them it opens nothing of last time and says why. A run that
// lasts kSurvived, or ends normally, ends the count.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/SessionFile.h"

namespace velmora {

class BrowserControl;

class SessionKeeper {
 public:
  static constexpr std::chrono::milliseconds kSaveDelay{1000};
  static constexpr int kMostRestoresInARow = 2;
  static constexpr std::chrono::milliseconds kSurvived{30'000};

  // Reads the session the last run left in `file` (a damaged file is set aside: Note() says so)
  // and marks the file as running, keeping the windows of last time in it until the first save.
  // Saves come `delay` after the first change that is not yet saved; a run that lasts `survived`
  // ended no run of crashes.
  explicit SessionKeeper(SessionFile file = SessionFile(SessionFile::UserFile()),
                         std::chrono::milliseconds delay = kSaveDelay,
                         std::chrono::milliseconds survived = kSurvived);
  // Stops watching; what is not yet saved is dropped (EndCleanly saves it).
  ~SessionKeeper();
  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // The windows to open at start, in the order they were opened last time: after a crash of the
  // last run, its windows; after a normal exit, its windows only when `startWithLastPages` (the
  // setting setting_keys::kStartWithLastPages is "1"), else none. None after a damaged file, and
  // none when this is the start after more than kMostRestoresInARow crashes in a row.
  std::vector<SessionWindow> WindowsToRestore(bool startWithLastPages) const;
  // True when the last run did not end normally.
  bool LastRunCrashed() const noexcept { return last_.running; }
  // True while this run keeps the file (no other run held it since this one began, or it has
  // ended since).
  bool KeepsTheFile() const noexcept { return keeps_; }
  // What the user should be told about the file at start ("" when nothing): a damaged file kept
  // aside, or why the pages are not kept.
  const std::string& Note() const noexcept { return file_.Note(); }
  // Why the windows of last time are not opened again after crashes in a row ("" when they are).
  const std::string& CrashesNote() const noexcept { return crashesNote_; }

  // Watches the Browser pane of the main window `window` (any key that stands for the window),
  // which must stay alive until Untrack. The window goes last in the file's order.
  void Track(const void* window, BrowserControl& pane);
  // The window closes: it leaves the file. The last window to close stays in it, so that a
  // normal exit right after keeps its pages.
  void Untrack(const void* window);

  // A normal exit: saves the windows as they are (or as the last one closed was) and marks the
  // file as ended normally. Call it while the windows are still tracked; their Untrack then
  // changes nothing in the file. A window tracked after it starts the run again (running).
  void EndCleanly();

  // Raised after each write of the file.
  sigc::signal<void()> Saved;

 private:
  struct Tracked {
    const void* window;
    BrowserControl* pane;
    sigc::connection titles;
  };

  // A change that the next save writes: a save is due `delay_` after the first one.
  void Changed();
  void Save(bool running);
  // Takes the lock when no other run holds it; true when this run holds it.
  bool TakeTheFile();
  // Counts this start when the last run crashed, and ends the count after `survived`.
  void CountCrashes(std::chrono::milliseconds survived);
  void WriteCrashes(int crashes) const;
  std::vector<SessionWindow> Windows() const;

  SessionFile file_;
  std::chrono::milliseconds delay_;
  Session last_;
  std::vector<Tracked> tracked_;
  // The windows as they were when the last one closed.
  std::vector<SessionWindow> lastClosed_;
  sigc::connection pending_;
  bool ended_ = false;
  // Whether this run keeps the file, and the open lock file that says so to other runs (-1 when
  // none could be had).
  bool keeps_ = false;
  int lock_ = -1;
  // The starts after a crash in a row, this one included.
  int crashes_ = 0;
  std::string crashesNote_;
  sigc::connection survived_;
};

}  // namespace velmora
