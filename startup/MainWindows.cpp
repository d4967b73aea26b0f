#include "startup/MainWindows.h"

#include <glib.h>
#include <glibmm/main.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/HeldFolder.h"
#include "startup/ProgramParts.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrivateFolderPrefix = "velmora-private-";

// Beside the first window's work folder: "…/Velmora-window-XXXXXX".
std::string WindowFolderPrefix(const fs::path& workFolder) {
  return workFolder.filename().string() + "-window-";
}

}  // namespace

// What a window reaches beyond itself: the program's windows, except that closing it closes
// only it, and the help window is unloaded only with the last main window.
class MainWindows::Seams : public Form1Seams {
 public:
  Seams(MainWindows& owner, ProgramWindows& program) : owner_(owner), program_(program) {}
  Form1* window = nullptr;

  void SkinWindow(Gtk::Window& w) override { program_.SkinWindow(w); }
  std::string ShowHelpSetting() const override {
    // A window opened beside others does not open the help again.
    return owner_.open_.size() > 1 ? "0" : program_.ShowHelpSetting();
  }
  std::string GetSetting(std::string_view key, std::string_view defaultValue) const override {
    return program_.GetSetting(key, defaultValue);
  }
  void SaveSetting(std::string_view key, std::string_view value) const override {
    program_.SaveSetting(key, value);
  }
  void ShowHelp() override { program_.ShowHelp(); }
  void UnloadHelp() override {
    if (window != nullptr && owner_.LastOpen(*window)) program_.UnloadHelp();
  }
  void ShowWebsite() override { program_.ShowWebsite(); }
  void ShowAbout() override { program_.ShowAbout(); }
  void UnloadSplash() override { program_.UnloadSplash(); }
  void MainWindowClosed() override {
    if (window != nullptr) owner_.Closed(*window);
  }
  bool AddToIETools() override { return program_.AddToIETools(); }
  bool RemoveFromIETools() override { return program_.RemoveFromIETools(); }
  bool WindowCommandGiven(WindowCommand command, Form1& w) override {
    return owner_.Command(command, w);
  }

 private:
  MainWindows& owner_;
  ProgramWindows& program_;
};

struct MainWindows::Entry {
  bool privateWindow = false;
  HeldFolder ownFolder;  // a work folder made for this window alone, removed when it goes
  std::unique_ptr<BrowserEngine> privateEngine;
  std::unique_ptr<Seams> seams;
  std::unique_ptr<Form1> form;
  std::unique_ptr<Extras> extras;

  ~Entry() {
    extras.reset();
    form.reset();
    privateEngine.reset();
  }
};

MainWindows::MainWindows(MainWindowsParts parts, ProgramWindows& program)
    : parts_(std::move(parts)), program_(program) {
  // The windows' folders a crashed run left behind.
  HeldFolder::RemoveAbandoned(parts_.workFolder.parent_path(),
                              WindowFolderPrefix(parts_.workFolder));
  if (!parts_.privateFolderParent.empty()) {
    HeldFolder::RemoveAbandoned(parts_.privateFolderParent, kPrivateFolderPrefix);
  }
}

MainWindows::~MainWindows() {
  dropClosed_.disconnect();
  closing_.clear();
  // The last window, hidden while the program ends, and any other still open.
  while (!open_.empty()) open_.pop_back();
}

std::unique_ptr<MainWindows::Entry> MainWindows::Make(
    bool privateWindow, std::string address, std::unique_ptr<WebKitBrowserControl> firstPane,
    std::string state) {
  auto open = std::make_unique<Entry>();
  open->privateWindow = privateWindow;
  fs::path folder = parts_.workFolder;
  if (privateWindow) {
    open->ownFolder =
        HeldFolder(parts_.privateFolderParent / (std::string(kPrivateFolderPrefix) + "XXXXXX"));
    folder = open->ownFolder.Path();
  } else if (!open_.empty()) {
    open->ownFolder = HeldFolder(parts_.workFolder.parent_path() /
                                 (WindowFolderPrefix(parts_.workFolder) + "XXXXXX"));
    folder = open->ownFolder.Path();
  }
  if (folder.empty()) return nullptr;
  BrowserEngine* engine = &parts_.engine();
  if (privateWindow) {
    // Nothing of what this engine sees is written to a disk: no keep folders.
    open->privateEngine = std::make_unique<BrowserEngine>(folder, parts_.assetsFolder);
    open->privateEngine->SetStartPage(engine->StartPageUri());
    open->privateEngine->SetDownloadFolder(engine->DownloadFolder());
    engine = open->privateEngine.get();
  }
  Form1Parts parts = MakeMainWindowParts(*engine, folder, std::move(address), std::move(firstPane));
  parts.privateWindow = privateWindow;
  parts.firstState = std::move(state);
  open->seams = std::make_unique<Seams>(*this, program_);
  parts.seams = open->seams.get();
  open->form = std::make_unique<Form1>(std::move(parts));
  open->seams->window = open->form.get();
  return open;
}

void MainWindows::Show(Entry& open) {
  Form1& form = *open.form;
  if (parts_.addWindow) parts_.addWindow(form);
  // A link that asks for a window of its own (a middle click, Ctrl+click, target="_blank")
  // opens one of the same kind.
  form.wb(0).LinkOpenedAside.connect(
      [this, &form](const std::string& url) { Open(IsPrivate(form), url, &form); });
  if (extras_) open.extras = extras_(form, open.privateWindow);
  form.Form_Load();
  form.show();
  program_.SetMainWindow(&form);
}

Form1& MainWindows::OpenFirst(std::string firstAddress,
                              std::unique_ptr<WebKitBrowserControl> firstPane) {
  open_.push_back(Make(false, std::move(firstAddress), std::move(firstPane)));
  Show(*open_.back());
  return *open_.back()->form;
}

Form1* MainWindows::Open(bool privateWindow, const std::string& address, Form1* from,
                         const std::string& state) {
  std::unique_ptr<Entry> open = Make(privateWindow, address, nullptr, state);
  if (!open) {
    if (from != nullptr) from->sb1.SetPanelText(1, "Could not make a work folder for a new window");
    return nullptr;
  }
  open_.push_back(std::move(open));
  Show(*open_.back());
  return open_.back()->form.get();
}

std::vector<Form1*> MainWindows::Windows() const {
  std::vector<Form1*> windows;
  for (const auto& open : open_) windows.push_back(open->form.get());
  return windows;
}

MainWindows::Entry* MainWindows::Find(const Form1& window) const {
  for (const auto& open : open_) {
    if (open->form.get() == &window) return open.get();
  }
  return nullptr;
}

bool MainWindows::IsPrivate(const Form1& window) const {
  const Entry* open = Find(window);
  return open != nullptr && open->privateWindow;
}

bool MainWindows::LastOpen(const Form1& window) const {
  return open_.size() == 1 && open_.front()->form.get() == &window;
}

bool MainWindows::Command(WindowCommand command, Form1& window) {
  switch (command) {
    case WindowCommand::kNewWindow:
      Open(false, "", &window);
      return true;
    case WindowCommand::kPrivateWindow:
      Open(true, "", &window);
      return true;
    case WindowCommand::kCloseWindow:
      window.Form_Unload();
      return true;
    default:
      return others && others(command, window);
  }
}

void MainWindows::Closed(Form1& window) {
  if (LastOpen(window)) {
    // The last window stays, hidden, while the program ends: as with a single window.
    program_.MainWindowClosed();
    return;
  }
  const auto it = std::find_if(open_.begin(), open_.end(),
                               [&window](const auto& open) { return open->form.get() == &window; });
  if (it == open_.end()) return;
  closing_.push_back(std::move(*it));
  open_.erase(it);
  program_.SetMainWindow(open_.back()->form.get());
  // Once the handlers of its closing have returned.
  if (!dropClosed_.connected()) {
    dropClosed_ = Glib::signal_idle().connect([this] {
      closing_.clear();
      return false;
    });
  }
}

}  // namespace velmora
