/*
 * Builds the main window's "Window" menu item. Four command items come from a table, and each
 * passes its command to the given callback. After them comes a check item, whose first state is
 * read once from one callback and whose every toggle is written through the other.
 */
#include "mainwindow/WindowMenu.h"

#include <gtkmm/accellabel.h>

namespace velmora {

namespace {

struct Item {
  const char* caption;
  WindowCommand command;
  guint key;
  GdkModifierType modifiers;
};

// Entry i labels items[i] and gives its keys and command, so the table needs an entry for each of
// the four items, in the same order.
constexpr Item kItems[] = {
    {"New Window", WindowCommand::kNewWindow, GDK_KEY_n, GDK_CONTROL_MASK},
    {"New Private Window", WindowCommand::kPrivateWindow, GDK_KEY_N,
     GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)},
    {"Close Window", WindowCommand::kCloseWindow, GDK_KEY_w, GDK_CONTROL_MASK},
    {"History\u2026", WindowCommand::kHistory, GDK_KEY_h, GDK_CONTROL_MASK},
};

}  // namespace

WindowMenu::WindowMenu(std::function<void(WindowCommand)> command,
                       std::function<bool()> startWithLastPagesOn,
                       std::function<void(bool)> setStartWithLastPages)
    : Gtk::MenuItem("Window") {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = kItems[i];
    items[i].set_label(item.caption);
    // The window's own keys act; the menu only shows them.
    if (auto* label = dynamic_cast<Gtk::AccelLabel*>(items[i].get_child()))
      label->set_accel(item.key, static_cast<Gdk::ModifierType>(item.modifiers));
    // The lambda copies the callback and this item's command, so each item keeps working after the
    // constructor has returned.
    items[i].signal_activate().connect([command, c = item.command] { command(c); });
    // Index 3 is "History…": the first separator sets it apart from the three window items above
    // it.
    if (i == 3) menu_.append(separators_[0]);
    menu_.append(items[i]);
  }
  menu_.append(separators_[1]);
  startWithLastPages.set_label("Start with the Pages of Last Time");
  startWithLastPages.set_active(startWithLastPagesOn());
  // Connected after set_active, so the first state shown is not written back through the setter.
  startWithLastPages.signal_toggled().connect(
      [this, set = std::move(setStartWithLastPages)] { set(startWithLastPages.get_active()); });
  menu_.append(startWithLastPages);
  set_submenu(menu_);
  show_all();
}

}  // namespace velmora
