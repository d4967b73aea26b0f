// The program's main windows. The first is the one the splash opens, with the run's work folder;
// Ctrl+N and links that ask for a new window open more, each with its own three panes and a work
// folder of its own beside the first one's; Ctrl+Shift+N opens a private one, whose engine keeps
// cookies, cache and storage in memory only and whose work folder goes when it closes. Closing a
// window closes only it; when the last one closes, the program ends as it always did (unless the
// website window is open).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosted/BrowserEngine.h"
#include "hosted/WebKitBrowserControl.h"
#include "mainwindow/Form1.h"
#include "startup/ProgramWindows.h"

namespace velmora {

struct MainWindowsParts {
  std::filesystem::path workFolder;  // the first window's
  std::filesystem::path assetsFolder;
  // The program's engine, made on first use; private windows have engines of their own.
  std::function<BrowserEngine&()> engine;
  // Called with every window made, before it is loaded (the application keeps track of them).
  std::function<void(Gtk::Window&)> addWindow;
  // Where a private window's work folder goes: a folder that does not outlive the session when
  // there is one (the runtime folder), else the temporary folder.
  std::filesystem::path privateFolderParent;
};

class MainWindows {
 public:
  // What each window carries beside its Form1 (menus, completion, history, session): made for
  // a window when it is opened, dropped when it closes.
  struct Extras {
    virtual ~Extras() = default;
  };
  using ExtrasFactory = std::function<std::unique_ptr<Extras>(Form1& window, bool privateWindow)>;

  MainWindows(MainWindowsParts parts, ProgramWindows& program);
  ~MainWindows();
  MainWindows(const MainWindows&) = delete;
  MainWindows& operator=(const MainWindows&) = delete;

  void SetExtras(ExtrasFactory factory) { extras_ = std::move(factory); }

  // The first window, as the splash opens it: `firstPane` (pane 0, already loading the first
  // page) when given. Loaded and shown.
  Form1& OpenFirst(std::string firstAddress, std::unique_ptr<WebKitBrowserControl> firstPane);
  // Another window, loaded and shown, opening `address` (the home page when empty), or coming
  // back to pane 0's back/forward list `state` of another run when the pane takes it. Nullptr
  // when no work folder could be made for it (the status bar of `from` says so).
  Form1* Open(bool privateWindow, const std::string& address, Form1* from = nullptr,
              const std::string& state = "");

  // The windows open now, in the order they were opened.
  std::vector<Form1*> Windows() const;
  bool IsPrivate(const Form1& window) const;

  // The window commands a Form1 hands over (new, private, close); the others go to `others`.
  bool Command(WindowCommand command, Form1& window);
  std::function<bool(WindowCommand, Form1&)> others;

 private:
  struct Entry;
  class Seams;

  // A window has closed (Form_Unload): it goes, or the program ends with the last.
  void Closed(Form1& window);
  bool LastOpen(const Form1& window) const;
  Entry* Find(const Form1& window) const;
  std::unique_ptr<Entry> Make(bool privateWindow, std::string address,
                              std::unique_ptr<WebKitBrowserControl> firstPane,
                              std::string state = "");
  void Show(Entry& open);

  MainWindowsParts parts_;
  ProgramWindows& program_;
  ExtrasFactory extras_;
  std::vector<std::unique_ptr<Entry>> open_;
  std::vector<std::unique_ptr<Entry>> closing_;
  sigc::connection dropClosed_;
};

}  // namespace velmora
