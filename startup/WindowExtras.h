// What every main window carries beside its own design: the Window menu, and (in a window that is
// not private) what keeps its pages: the history, the address box's completion, the bookmarks and
// the session. One object per window, made when it opens and dropped when it closes.
#pragma once

#include <memory>

#include "startup/MainWindows.h"

namespace velmora {

// The program-wide stores the windows share (each may be missing: then its part is left out).
struct EverydayStores {
  ProgramWindows* program = nullptr;
  MainWindows* windows = nullptr;
};

// The factory MainWindows::SetExtras takes.
MainWindows::ExtrasFactory MakeWindowExtras(EverydayStores stores);

// The window commands MainWindows leaves to others (history, bookmark).
bool EverydayCommand(const EverydayStores& stores, WindowCommand command, Form1& window);

}  // namespace velmora
