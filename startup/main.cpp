// Velmora's entry point: the identity, the work folder, the splash, and the main window the
// splash opens. The pieces are made in ProgramParts; the windows around the main window live in
// ProgramWindows.
#include <glibmm/main.h>
#include <gtkmm/application.h>

#include <memory>
#include <string>

#include "common/ProgramFolder.h"
#include "common/modIdentity.h"
#include "desktop/IEToolsKeys.h"
#include "hosted/AddressFixup.h"
#include "hosted/WebKitBrowserControl.h"
#include "startup/EverydayBrowser.h"
#include "startup/MainWindows.h"
#include "startup/ProgramParts.h"
#include "startup/ProgramWindows.h"
#include "startup/frmSplash.h"

int main(int argc, char** argv) {
  // "velmora [URL|FILE]": pane 0 opens that address instead of the home page. Nothing else is
  // read from the command line.
  const std::string firstAddress =
      argc > 1 && argv[1][0] != '-' ? velmora::CommandLineAddress(argv[1]) : std::string();
  int gtkArgc = argc > 0 ? 1 : 0;
  auto app = Gtk::Application::create(gtkArgc, argv, std::string(velmora::ietools::kApplicationId),
                                      Gio::APPLICATION_NON_UNIQUE);
  velmora::LoadIdentity();
  const std::filesystem::path programFolder = velmora::ProgramFolder();
  const std::filesystem::path assetsFolder = programFolder / "assets";
  const std::filesystem::path workFolder = velmora::WorkFolderForRun();
  velmora::SetDefaultWindowIcon(programFolder);

  std::unique_ptr<velmora::BrowserEngine> engine;  // made when the first browser needs it
  // Pane 0 of the main window, loading the first page while the splash shows.
  std::unique_ptr<velmora::WebKitBrowserControl> firstPane;
  std::unique_ptr<velmora::ProgramWindows> windows;
  std::unique_ptr<velmora::MainWindows> mainWindows;
  std::unique_ptr<velmora::EverydayBrowser> everyday;
  // After a crash (or with the setting), the windows of last time instead of the home page.
  std::vector<velmora::SessionWindow> restore;
  const auto browserEngine = [&]() -> velmora::BrowserEngine& {
    if (!engine) engine = velmora::MakeBrowserEngine(workFolder, assetsFolder);
    return *engine;
  };
  // The main window, loaded and shown once by the splash's timer, and the other windows of last
  // time.
  const auto openMainWindow = [&] {
    mainWindows->OpenFirst(
        firstAddress.empty() && !restore.empty() ? restore.front().address : firstAddress,
        std::move(firstPane));
    // The first pane came back to the first of them while the splash showed.
    for (std::size_t i = 1; i < restore.size(); ++i) {
      mainWindows->Open(false, restore[i].address, nullptr, restore[i].state);
    }
    everyday->TellStartNotes();
  };

  velmora::ProgramWindowsParts parts;
  parts.programFolder = programFolder;
  parts.assetsFolder = assetsFolder;
  parts.settings = velmora::SettingsStore::ForApplication(velmora::strProductName);
  parts.makeSplash = [&] {
    return std::make_unique<velmora::frmSplash>(assetsFolder, openMainWindow);
  };
  parts.makeWebsiteBrowser = [&]() -> std::unique_ptr<velmora::BrowserControl> {
    return std::make_unique<velmora::WebKitBrowserControl>(browserEngine());
  };
  parts.endProgram = [&app] { app->quit(); };
  parts.addWindow = [&app](Gtk::Window& window) { app->add_window(window); };
  windows = std::make_unique<velmora::ProgramWindows>(std::move(parts));
  mainWindows = std::make_unique<velmora::MainWindows>(
      velmora::MainWindowsParts{workFolder, assetsFolder, browserEngine,
                                [&app](Gtk::Window& window) { app->add_window(window); },
                                velmora::PrivateFolderParent()},
      *windows);
  everyday = std::make_unique<velmora::EverydayBrowser>(
      *windows, *mainWindows, [&] { return browserEngine().StartPageUri(); });
  mainWindows->SetExtras([&everyday](velmora::Form1& window, bool privateWindow) {
    return everyday->Attach(window, privateWindow);
  });
  mainWindows->others = [&everyday](velmora::WindowCommand command, velmora::Form1& window) {
    return everyday->Command(command, window);
  };
  if (firstAddress.empty()) restore = everyday->WindowsToRestore();

  app->signal_activate().connect([&] {
    // Pane 0 starts the web process and loads the main window's first page while the splash is
    // made and counts, its pictures recorded as on any page; the window then shows it as it is.
    velmora::BrowserEngine& warm = browserEngine();
    firstPane = std::make_unique<velmora::WebKitBrowserControl>(warm);
    const std::string& lastAddress = restore.empty() ? "" : restore.front().address;
    firstPane->StartFirstLoad(!firstAddress.empty()  ? firstAddress
                              : !lastAddress.empty() ? lastAddress
                                                     : warm.StartPageUri(),
                              restore.empty() ? "" : restore.front().state);
    windows->StartSplash();
  });
  const int status = app->run();
  // A normal end: the next start begins at home (unless the setting says otherwise).
  everyday->EndCleanly();
  mainWindows.reset();
  everyday.reset();
  windows.reset();
  return status;
}
