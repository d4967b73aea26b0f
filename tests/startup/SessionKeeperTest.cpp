// The keeper of the session file, driven by the GLib main loop with browser panes of the tests'
// own: one save about a second after a burst of changes (none during it), the windows of last
// time offered after a crash, after a normal exit only with the setting, the last window closed
// kept for a normal exit, a damaged file set aside and never written over, and a second run
// leaving the file to the first.
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/SessionFile.h"
#include "startup/SessionKeeper.h"
#include "tests/support/FakeBrowserControl.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowSupport.h"

namespace velmora {
namespace {

using testing::FakeBrowserControl;
using testing::ReadFile;

// Turns the main loop until `done` holds, or the watchdog's time has gone.
bool LoopUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + testing::kWatchdog;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Glib::MainContext::get_default()->iteration(true);
  }
  return true;
}

// Turns the main loop for a while.
void LoopFor(std::chrono::milliseconds time) {
  bool over = false;
  auto timer = Glib::signal_timeout().connect(
      [&over] {
        over = true;
        return false;
      },
      static_cast<unsigned>(time.count()));
  LoopUntil([&over] { return over; });
}

Session ReadSession(const std::filesystem::path& file) {
  SessionFile session(file);
  return session.Read();
}

std::vector<std::string> Addresses(const std::vector<SessionWindow>& windows) {
  std::vector<std::string> addresses;
  for (const SessionWindow& window : windows) addresses.push_back(window.address);
  return addresses;
}

class SessionKeeperTest : public ::testing::Test {
 protected:
  std::unique_ptr<SessionKeeper> Keeper() {
    auto keeper = std::make_unique<SessionKeeper>(SessionFile(file_));
    keeper->Saved.connect([this] { ++saves_; });
    return keeper;
  }
  // Loads `pages` in `pane`, one after the other, each titled (and its title reported again, as
  // a title set by a script is).
  static void Browse(FakeBrowserControl& pane, const std::vector<std::string>& pages) {
    for (const std::string& page : pages) {
      pane.FinishLoad({page, "Title of " + page, "<p>x</p>", page});
      pane.TitleChange.emit(pane.LocationName());
    }
  }
  bool AwaitSave() {
    const int target = saves_ + 1;
    return LoopUntil([this, target] { return saves_ >= target; });
  }

  testing::TempFolder folder_;
  std::filesystem::path file_ = folder_ / "Velmora" / "session.json";
  int saves_ = 0;
};

TEST_F(SessionKeeperTest, ABurstOfChangesIsSavedOnceAfterTheBurst) {
  auto keeper = Keeper();
  const std::string marked = ReadFile(file_);
  EXPECT_TRUE(ReadSession(file_).running);
  FakeBrowserControl first;
  FakeBrowserControl second;
  keeper->Track(&first, first);
  Browse(first, {"http://a.example/1", "http://a.example/2", "http://a.example/3"});
  keeper->Track(&second, second);
  Browse(second, {"http://b.example/1"});
  for (long progress = 0; progress <= 100; progress += 10) first.ProgressChange.emit(progress, 100);
  // During the burst: nothing written yet.
  EXPECT_EQ(saves_, 0);
  EXPECT_EQ(ReadFile(file_), marked);

  ASSERT_TRUE(AwaitSave());
  const Session saved = ReadSession(file_);
  EXPECT_TRUE(saved.running);
  EXPECT_EQ(Addresses(saved.windows),
            (std::vector<std::string>{"http://a.example/3", "http://b.example/1"}));
  EXPECT_EQ(saved.windows[0].title, "Title of http://a.example/3");
  EXPECT_EQ(saved.windows[0].state, first.SessionState());
  // The burst is saved once; progress alone saves nothing.
  LoopFor(2 * SessionKeeper::kSaveDelay);
  EXPECT_EQ(saves_, 1);
}

TEST_F(SessionKeeperTest, TheWindowsOfLastTimeComeBackAfterACrashOrWithTheSetting) {
  const struct {
    bool endedCleanly;
    bool startWithLastPages;
    std::vector<std::string> restored;
  } runs[] = {
      {false, false, {"http://a.example/2", "http://b.example/1"}},
      {false, true, {"http://a.example/2", "http://b.example/1"}},
      {true, false, {}},
      {true, true, {"http://a.example/2", "http://b.example/1"}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.endedCleanly ? "normal exit" : "crash") +
                 (run.startWithLastPages ? ", setting on" : ", setting off"));
    std::filesystem::remove(file_);
    {
      auto keeper = Keeper();
      FakeBrowserControl first;
      FakeBrowserControl second;
      keeper->Track(&first, first);
      keeper->Track(&second, second);
      Browse(first, {"http://a.example/1", "http://a.example/2"});
      Browse(second, {"http://b.example/1"});
      ASSERT_TRUE(AwaitSave());
      if (run.endedCleanly) keeper->EndCleanly();
      keeper->Untrack(&first);
      keeper->Untrack(&second);
      // A crash ends the run here: the keeper goes without a word (as under kill -9).
    }
    auto next = Keeper();
    EXPECT_EQ(next->LastRunCrashed(), !run.endedCleanly);
    const std::vector<SessionWindow> restored = next->WindowsToRestore(run.startWithLastPages);
    EXPECT_EQ(Addresses(restored), run.restored);
    if (!restored.empty()) {
      // The pane's list comes back whole: Back goes to the earlier page.
      FakeBrowserControl pane;
      ASSERT_TRUE(pane.RestoreSessionState(restored[0].state));
      pane.GoBack();
      EXPECT_EQ(pane.LocationURL(), "http://a.example/1");
    }
    EXPECT_EQ(next->Note(), "");
  }
}

TEST_F(SessionKeeperTest, AClosedWindowLeavesTheFileButTheLastOneStaysForANormalExit) {
  auto keeper = Keeper();
  FakeBrowserControl first;
  FakeBrowserControl second;
  keeper->Track(&first, first);
  keeper->Track(&second, second);
  Browse(first, {"http://a.example/"});
  Browse(second, {"http://b.example/"});
  ASSERT_TRUE(AwaitSave());

  keeper->Untrack(&first);
  ASSERT_TRUE(AwaitSave());
  EXPECT_EQ(Addresses(ReadSession(file_).windows), std::vector<std::string>{"http://b.example/"});

  keeper->Untrack(&second);
  keeper->EndCleanly();
  const Session ended = ReadSession(file_);
  EXPECT_FALSE(ended.running);
  EXPECT_EQ(Addresses(ended.windows), std::vector<std::string>{"http://b.example/"});

  // A window that opens after all: the run goes on, running again, with that window alone.
  FakeBrowserControl third;
  keeper->Track(&third, third);
  Browse(third, {"http://c.example/"});
  ASSERT_TRUE(AwaitSave());
  const Session going = ReadSession(file_);
  EXPECT_TRUE(going.running);
  EXPECT_EQ(Addresses(going.windows), std::vector<std::string>{"http://c.example/"});
  keeper->Untrack(&third);
}

TEST_F(SessionKeeperTest, ADamagedFileRestoresNothingAndIsKeptAside) {
  std::filesystem::create_directories(file_.parent_path());
  const std::string damaged = R"({"session":1,"running":true,"windows":[{"address":)";
  testing::WriteFile(file_, damaged);
  auto keeper = Keeper();
  EXPECT_TRUE(keeper->WindowsToRestore(true).empty());
  EXPECT_NE(keeper->Note().find("could not be read"), std::string::npos) << keeper->Note();
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path())) {
    if (entry.path().filename().string().starts_with("session.json.")) {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(keeper->Note().find(aside[0].string()), std::string::npos);

  FakeBrowserControl pane;
  keeper->Track(&pane, pane);
  Browse(pane, {"http://a.example/"});
  ASSERT_TRUE(AwaitSave());
  keeper->EndCleanly();
  keeper->Untrack(&pane);
  EXPECT_EQ(ReadFile(aside[0]), damaged);
  EXPECT_EQ(Addresses(ReadSession(file_).windows), std::vector<std::string>{"http://a.example/"});
}

// The program opened again while it runs: the second run restores nothing, tells of no crash and
// leaves the file to the first until that one ends; then it keeps the file, and its own crash is
// found by the run after it.
TEST_F(SessionKeeperTest, ASecondRunLeavesTheFileToTheFirstUntilTheFirstEnds) {
  auto first = Keeper();
  FakeBrowserControl a;
  first->Track(&a, a);
  Browse(a, {"http://a.example/"});
  ASSERT_TRUE(AwaitSave());

  auto second = Keeper();
  EXPECT_FALSE(second->KeepsTheFile());
  EXPECT_FALSE(second->LastRunCrashed()) << "the mark is the first run's";
  EXPECT_TRUE(second->WindowsToRestore(true).empty()) << "the first run's windows are open";
  FakeBrowserControl b;
  second->Track(&b, b);
  Browse(b, {"http://b.example/1"});
  LoopFor(2 * SessionKeeper::kSaveDelay);
  EXPECT_EQ(Addresses(ReadSession(file_).windows), std::vector<std::string>{"http://a.example/"});

  first->EndCleanly();
  first->Untrack(&a);
  first.reset();
  Browse(b, {"http://b.example/2"});
  ASSERT_TRUE(AwaitSave());
  EXPECT_TRUE(second->KeepsTheFile());
  const Session taken = ReadSession(file_);
  EXPECT_TRUE(taken.running);
  EXPECT_EQ(Addresses(taken.windows), std::vector<std::string>{"http://b.example/2"});

  second.reset();  // a crash: no EndCleanly
  auto third = Keeper();
  EXPECT_TRUE(third->KeepsTheFile());
  EXPECT_TRUE(third->LastRunCrashed());
  EXPECT_EQ(Addresses(third->WindowsToRestore(false)),
            std::vector<std::string>{"http://b.example/2"});
}

// A page that brings the program down as soon as it comes back: two starts after crashes in a row
// open the windows of last time, the next ones do not and say why, and a run that lasts ends the
// count. The windows stay in the file all along.
TEST_F(SessionKeeperTest, CrashesInARowStopTheWindowsComingBack) {
  {
    auto keeper = Keeper();
    FakeBrowserControl pane;
    keeper->Track(&pane, pane);
    Browse(pane, {"http://a.example/"});
    ASSERT_TRUE(AwaitSave());
    keeper->Untrack(&pane);
  }  // a crash
  const std::vector<std::string> last{"http://a.example/"};
  const struct {
    bool lasts;  // the run lasts long enough to end the count (then crashes all the same)
    std::vector<std::string> restored;
    bool told;
  } starts[] = {
      {false, last, false}, {false, last, false}, {false, {}, true},
      {true, {}, true},     {false, last, false},
  };
  int start = 0;
  for (const auto& s : starts) {
    SCOPED_TRACE("start " + std::to_string(++start));
    SessionKeeper keeper(SessionFile(file_), SessionKeeper::kSaveDelay,
                         std::chrono::milliseconds(50));
    EXPECT_TRUE(keeper.LastRunCrashed());
    EXPECT_EQ(Addresses(keeper.WindowsToRestore(false)), s.restored);
    EXPECT_EQ(keeper.CrashesNote().find("last 2 starts") != std::string::npos ||
                  keeper.CrashesNote().find("last 3 starts") != std::string::npos,
              s.told)
        << keeper.CrashesNote();
    if (s.lasts) LoopFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Addresses(ReadSession(file_).windows), last);
  }
  // A count that is no small number counts as none: the windows come back.
  for (const char* count : {"", "x", "-3", "2 ", "99999999999", "3\n4"}) {
    testing::WriteFile(folder_ / "Velmora" / "session.crashes", count);
    SessionKeeper keeper{SessionFile(file_)};
    EXPECT_EQ(Addresses(keeper.WindowsToRestore(false)), last) << '"' << count << '"';
  }
}

}  // namespace
}  // namespace velmora
