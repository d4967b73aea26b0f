/*
 * Makes what the program's start needs. This covers the run's work folder (with a temporary
 * fallback), the shared browser engine and its home page, each main window's three panes and
 * gallery walker, the parent folder for private windows and the default window icon. Failures are
 * written to stderr, and a fallback is used where there is one.
 */
#include "startup/ProgramParts.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/ProgramFolder.h"
#include "common/SettingsStore.h"
#include "common/modIdentity.h"
#include "desktop/IEToolsKeys.h"

namespace velmora {

std::filesystem::path WorkFolderForRun() {
  std::error_code error;
  std::filesystem::path workFolder = WorkFolder(strProductName, error);
  if (!error) return workFolder;
  // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is passed.
  std::string temp = (std::filesystem::temp_directory_path() / "velmora-XXXXXX").string();
  // If mkdtemp fails as well, the result is an empty path and the message says "none".
  workFolder = ::mkdtemp(temp.data()) != nullptr ? std::filesystem::path(temp) : "";
  std::fprintf(stderr,
               "velmora: cannot use the program or cache folder for work files (%s); using %s\n",
               error.message().c_str(), workFolder.empty() ? "none" : workFolder.c_str());
  return workFolder;
}

std::unique_ptr<BrowserEngine> MakeBrowserEngine(const std::filesystem::path& workFolder,
                                                 const std::filesystem::path& assetsFolder) {
  // Web data and cache are kept apart, each in a "web" folder under the program's name in the
  // user's data and cache folders.
  const WebDataFolders keep{std::filesystem::path(g_get_user_data_dir()) / strProductName / "web",
                            std::filesystem::path(g_get_user_cache_dir()) / strProductName / "web"};
  auto engine = std::make_unique<BrowserEngine>(workFolder, assetsFolder, keep);
  const std::string home =
      SettingsStore::ForApplication(strProductName)
          .GetSetting(setting_keys::kSettingsSection, setting_keys::kHomePage, "");
  // An empty setting leaves the engine's own start page. A value the engine rejects is reported,
  // and Home then opens the start page.
  if (!home.empty() && !engine->SetStartPage(home)) {
    std::fprintf(stderr,
                 "velmora: the homePage setting \"%s\" is no address; Home opens the start page\n",
                 home.c_str());
  }
  return engine;
}

Form1Parts MakeMainWindowParts(BrowserEngine& engine, const std::filesystem::path& workFolder,
                               std::string firstAddress,
                               std::unique_ptr<WebKitBrowserControl> firstPane) {
  Form1Parts parts;
  // The pane the splash has already started loading is reused as pane 0 when it is given.
  auto pane0 = firstPane ? std::move(firstPane) : std::make_unique<WebKitBrowserControl>(engine);
  // Panes 1 and 2 are made with pane 0 and with page scripts off.
  auto pane1 = std::make_unique<WebKitBrowserControl>(engine, pane0.get(), PageScripts::kOff);
  auto pane2 = std::make_unique<WebKitBrowserControl>(engine, pane0.get(), PageScripts::kOff);
  // A walk's pictures' bytes are held by pane 0 as its own, for the grid and for saving.
  parts.walk = [&engine, pane = pane0.get()](SharedAnalysis page, WalkChoice choice) {
    return std::make_unique<GalleryWalker>(
        engine, std::move(page), choice,
        [pane](const std::string& url, const Glib::RefPtr<Glib::Bytes>& bytes,
               const std::string& type) { pane->AdoptBytes(url, bytes, type); },
        QuietPage::kMostSeconds, pane);
  };
  parts.panes = {std::move(pane0), std::move(pane1), std::move(pane2)};
  parts.workFiles = WorkFiles(workFolder);
  parts.firstAddress = std::move(firstAddress);
  // Tracing is on only when the variable's first character is '1', for example "1" or "10". It is
  // off when unset, empty or "0".
  if (const char* trace = std::getenv("VELMORA_TRACE"); trace != nullptr && *trace == '1') {
    for (int i = 0; i < 3; ++i) {
      BrowserControl* pane = parts.panes[static_cast<std::size_t>(i)].get();
      // The message gives the pane's address when its download completes, not the address it
      // started from.
      pane->DownloadComplete.connect([i, pane](const SharedSnapshot&) {
        std::fprintf(stderr, "velmora: pane %d finished %s\n", i, pane->LocationURL().c_str());
      });
    }
  }
  return parts;
}

std::filesystem::path PrivateFolderParent() {
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  // The runtime folder is used only when it is absolute and is an existing folder. Otherwise the
  // temporary folder is used.
  if (runtime != nullptr && g_path_is_absolute(runtime) && g_file_test(runtime, G_FILE_TEST_IS_DIR))
    return runtime;
  return std::filesystem::temp_directory_path();
}

void SetDefaultWindowIcon(const std::filesystem::path& programFolder) {
  try {
    Gtk::Window::set_default_icon_from_file(
        (programFolder / std::string(ietools::kDesktopIconFile)).string());
  } catch (const Glib::Error& error) {
    std::fprintf(stderr, "velmora: no window icon: %s\n", error.what().c_str());
  }
}

}  // namespace velmora
