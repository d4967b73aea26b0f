/*
 * Makes the factory that gives each main window its extras: a Window menu whose commands go to
 * that window's own seams and whose check reads and writes the "start with the pages of last time"
 * setting in the program store. The menu is appended to the window's menu bar and is owned by the
 * object returned.
 */
#include "startup/WindowExtras.h"

#include "common/SettingsStore.h"
#include "mainwindow/WindowMenu.h"

namespace velmora {

namespace {

struct WindowExtras : MainWindows::Extras {
  std::unique_ptr<WindowMenu> menu;
};

}  // namespace

MainWindows::ExtrasFactory MakeWindowExtras(EverydayStores stores) {
  return [stores](Form1& window, bool /*privateWindow*/) -> std::unique_ptr<MainWindows::Extras> {
    auto extras = std::make_unique<WindowExtras>();
    ProgramWindows* program = stores.program;
    extras->menu = std::make_unique<WindowMenu>(
        [&window](WindowCommand command) { window.seams().WindowCommandGiven(command, window); },
        [program] {
          // The check shows on only when the stored value is exactly "1"; any other stored text
          // reads as off.
          return program->GetSetting(setting_keys::kStartWithLastPages,
                                     setting_keys::kStartWithLastPagesDefault) == "1";
        },
        [program](bool on) {
          program->SaveSetting(setting_keys::kStartWithLastPages, on ? "1" : "0");
        });
    window.menuBar.append(*extras->menu);
    return extras;
  };
}

// Takes none of the commands: it answers false for every one.
bool EverydayCommand(const EverydayStores&, WindowCommand, Form1&) {
  return false;
}

}  // namespace velmora
