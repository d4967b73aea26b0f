// What makes Velmora a browser for every day, shared by all its main windows: the history (kept,
// completed from, shown in its window), the bookmarks (their menu, Ctrl+D, their window), the
// session (the pages back after a crash) and the Window menu. Each window gets its part when it
// opens (Attach); a private window gets the menus and completion from bookmarks only, and leaves
// nothing behind.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/Bookmarks.h"
#include "common/History.h"
#include "startup/MainWindows.h"
#include "startup/SessionKeeper.h"
#include "windows/BookmarksWindow.h"
#include "windows/HistoryWindow.h"

namespace velmora {

class EverydayBrowser {
 public:
  // `startPage` gives the program's start page (never kept in the history).
  EverydayBrowser(ProgramWindows& program, MainWindows& windows,
                  std::function<std::string()> startPage);
  ~EverydayBrowser();
  EverydayBrowser(const EverydayBrowser&) = delete;
  EverydayBrowser& operator=(const EverydayBrowser&) = delete;

  // What a window carries while it is open (MainWindows::SetExtras).
  std::unique_ptr<MainWindows::Extras> Attach(Form1& window, bool privateWindow);
  // The window commands MainWindows leaves to others (history, bookmark).
  bool Command(WindowCommand command, Form1& window);

  // The windows to open at start instead of the home page (SessionKeeper::WindowsToRestore).
  std::vector<SessionWindow> WindowsToRestore() const;
  // The program ends normally: the session says so (while the windows are still open).
  void EndCleanly() { session_.EndCleanly(); }
  // Says, in the first window, what was found wrong with the files at start.
  void TellStartNotes();

  History& history() { return *history_; }
  HistoryWindow* historyWindow() { return historyWindow_.get(); }

 private:
  void ShowHistory(Form1& from);
  void ShowBookmarks(Form1& from);
  // Opens `url` in a window of the program's: `from` while it is open, else the first one.
  void OpenFrom(Form1* from, const std::string& url);
  // Shows `note` in the status bar of every open window.
  void Tell(const std::string& note);
  // The window an address chosen in a window of the program's opens in: `preferred` while it is
  // open, else the first main window.
  Form1* OpenWindowFor(Form1* preferred) const;

  ProgramWindows& program_;
  MainWindows& windows_;
  std::function<std::string()> startPage_;
  std::unique_ptr<History> history_;
  std::size_t historyListener_ = 0;
  bool historyNoteShown_ = false;
  std::unique_ptr<HistoryWindow> historyWindow_;
  Form1* historyFrom_ = nullptr;
  Bookmarks bookmarks_;
  std::unique_ptr<BookmarksWindow> bookmarksWindow_;
  Form1* bookmarksFrom_ = nullptr;
  SessionKeeper session_;
};

}  // namespace velmora
