/*
 * Joins the history, bookmarks and session that all main windows share to each window as it opens.
 * Attach gives a window its Window and Bookmarks menus and its address completion. Unless the
 * window is private, it also gets a history recorder on pane 0 and a place in the session. Those
 * parts live with the window, and dropping them untracks it. An address chosen in the history or
 * bookmarks window opens in the window that last showed it, or else in the first open window.
 * Notes go to the note bar of every window open at the time.
 */
#include "startup/EverydayBrowser.h"

#include <algorithm>

#include "common/SettingsStore.h"
#include "common/modIdentity.h"
#include "mainwindow/AddressCompletion.h"
#include "mainwindow/BookmarksMenu.h"
#include "mainwindow/HistoryRecorder.h"
#include "mainwindow/WindowMenu.h"

namespace velmora {

namespace {

struct WindowParts : MainWindows::Extras {
  std::unique_ptr<WindowMenu> menu;
  std::unique_ptr<BookmarksMenu> bookmarksMenu;
  std::unique_ptr<HistoryRecorder> recorder;
  std::unique_ptr<AddressCompletion> completion;
  SessionKeeper* session = nullptr;  // keeps this window's pages
  // Used only as the key for Untrack. It is set together with `session`.
  const void* window = nullptr;

  // Only windows tracked in Attach have `session` set, so a private window never reaches the
  // session.
  ~WindowParts() override {
    if (session != nullptr) session->Untrack(window);
  }
};

}  // namespace

EverydayBrowser::EverydayBrowser(ProgramWindows& program, MainWindows& windows,
                                 std::function<std::string()> startPage)
    : program_(program),
      windows_(windows),
      startPage_(std::move(startPage)),
      history_(std::make_unique<History>(History::UserFile())) {
  // The file is read on the history's own thread: what it found is said once it is known.
  historyListener_ = history_->Listen([this] {
    // The flag lets the note be told at most once, even if the listener fires again.
    if (historyNoteShown_ || history_->Note().empty()) return;
    historyNoteShown_ = true;
    Tell(history_->Note());
  });
}

EverydayBrowser::~EverydayBrowser() {
  // The two windows are dropped first. The listener is then removed while `history_` still exists.
  historyWindow_.reset();
  bookmarksWindow_.reset();
  history_->Unlisten(historyListener_);
}

std::unique_ptr<MainWindows::Extras> EverydayBrowser::Attach(Form1& window, bool privateWindow) {
  auto parts = std::make_unique<WindowParts>();
  // The callbacks capture `window` by reference. This holds because the menu lives in the window's
  // own parts.
  parts->menu = std::make_unique<WindowMenu>(
      [&window](WindowCommand command) { window.seams().WindowCommandGiven(command, window); },
      [this] {
        // Any stored value other than "1", the default included if it is not "1", counts as off.
        return program_.GetSetting(setting_keys::kStartWithLastPages,
                                   setting_keys::kStartWithLastPagesDefault) == "1";
      },
      [this](bool on) { program_.SaveSetting(setting_keys::kStartWithLastPages, on ? "1" : "0"); });
  window.menuBar.append(*parts->menu);
  parts->bookmarksMenu = std::make_unique<BookmarksMenu>(
      bookmarks_,
      BookmarksMenuActions{[this, &window](const std::string& url) { OpenFrom(&window, url); },
                           [this, &window] { BookmarkPage(window, bookmarks_); },
                           [this, &window] { ShowBookmarks(window); }});
  window.menuBar.append(*parts->bookmarksMenu);
  parts->bookmarksMenu->show_all();
  // A private window's pages go to no history and no session, and its typing is completed from
  // the bookmarks alone.
  History* history = privateWindow ? nullptr : history_.get();
  if (history != nullptr) {
    // `startPage_` is called once, here, so this recorder keeps the start page the program had
    // when the window opened.
    parts->recorder = std::make_unique<HistoryRecorder>(window.wb(0), history, startPage_());
    // The session follows pane 0 only, as does the recorder.
    session_.Track(&window, window.wb(0));
    parts->session = &session_;
    parts->window = &window;
  }
  // The chosen address is shown in the address box and opened in pane 0. It does not call
  // OpenFrom, so it stays in this window.
  parts->completion = std::make_unique<AddressCompletion>(
      window.txtUrl, history, [this] { return bookmarks_.List(); },
      [&window](const std::string& url) {
        window.txtUrl.set_text(url);
        window.wb(0).Navigate(url);
      });
  return parts;
}

// False tells MainWindows that the command is not handled here.
bool EverydayBrowser::Command(WindowCommand command, Form1& window) {
  switch (command) {
    case WindowCommand::kHistory:
      ShowHistory(window);
      return true;
    case WindowCommand::kBookmark:
      BookmarkPage(window, bookmarks_);
      return true;
    default:
      return false;
  }
}

// `preferred` may point to a window that has since closed. It is only compared against the open
// list and is never used unless it is still there. For example, if the history window's window has
// closed, its addresses go to the first open window.
Form1* EverydayBrowser::OpenWindowFor(Form1* preferred) const {
  const std::vector<Form1*> open = windows_.Windows();
  if (std::find(open.begin(), open.end(), preferred) != open.end()) return preferred;
  return open.empty() ? nullptr : open.front();
}

void EverydayBrowser::OpenFrom(Form1* from, const std::string& url) {
  // When no main window is open, the address is dropped.
  if (Form1* window = OpenWindowFor(from)) {
    // Tab 0 is selected so that the pane the address opens in is the one shown.
    window->SelectTab(0);
    window->txtUrl.set_text(url);
    window->wb(0).Navigate(url);
    window->present();
  }
}

void EverydayBrowser::ShowHistory(Form1& from) {
  // Updated on every call: the single history window sends its choices to whichever window opened
  // it last.
  historyFrom_ = &from;
  if (!historyWindow_) {
    historyWindow_ = std::make_unique<HistoryWindow>(
        *history_, [this](const std::string& url) { OpenFrom(historyFrom_, url); });
    // The window is skinned once, when it is made. Later calls only bring it forward.
    if (blnUseSkin) program_.SkinWindow(*historyWindow_);
  }
  historyWindow_->present();
}

void EverydayBrowser::ShowBookmarks(Form1& from) {
  bookmarksFrom_ = &from;
  if (!bookmarksWindow_) {
    // As with the history window, `bookmarksFrom_` decides where a chosen bookmark opens.
    bookmarksWindow_ = std::make_unique<BookmarksWindow>(
        bookmarks_, [this](const std::string& url) { OpenFrom(bookmarksFrom_, url); });
    if (blnUseSkin) program_.SkinWindow(*bookmarksWindow_);
  }
  bookmarksWindow_->present();
}

std::vector<SessionWindow> EverydayBrowser::WindowsToRestore() const {
  // The session is told only whether the setting is on. It picks the windows itself.
  return session_.WindowsToRestore(program_.GetSetting(setting_keys::kStartWithLastPages,
                                                       setting_keys::kStartWithLastPagesDefault) ==
                                   "1");
}

void EverydayBrowser::TellStartNotes() {
  // The notes are told in this order, and empty ones are skipped.
  for (const std::string& note : {session_.Note(), session_.CrashesNote(), bookmarks_.Note()}) {
    if (!note.empty()) Tell(note);
  }
}

void EverydayBrowser::Tell(const std::string& note) {
  // A window opened later does not get the note.
  for (Form1* window : windows_.Windows()) window->noteBar.Tell(note);
}

}  // namespace velmora
