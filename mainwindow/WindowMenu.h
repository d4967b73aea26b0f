// The main window's "Window" menu, after its other menus: another window, a private one, closing
// this one, the history, and whether the program starts with the pages of last time.
#pragma once

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <array>
#include <functional>

#include "mainwindow/Form1Seams.h"

namespace velmora {

class WindowMenu : public Gtk::MenuItem {
 public:
  // `command` runs a window command; `startWithLastPages` reads and `setStartWithLastPages`
  // keeps the setting the check item shows.
  WindowMenu(std::function<void(WindowCommand)> command, std::function<bool()> startWithLastPages,
             std::function<void(bool)> setStartWithLastPages);

  // "New Window", "New Private Window", "Close Window", "History…".
  std::array<Gtk::MenuItem, 4> items;
  Gtk::CheckMenuItem startWithLastPages;

 private:
  Gtk::Menu menu_;
  std::array<Gtk::SeparatorMenuItem, 2> separators_;
};

}  // namespace velmora
