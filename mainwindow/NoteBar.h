// A bar above the main window's panes for what the user must be told at start and cannot be left
// to the status bar, whose text the pages change at every step: a damaged file set aside, the
// pages of last time not opened again. It stays until the user closes it; a note told while it
// shows goes under the others.
#pragma once

#include <gtkmm/infobar.h>
#include <gtkmm/textview.h>

#include <string>

namespace velmora {

class NoteBar : public Gtk::InfoBar {
 public:
  NoteBar();

  // Shows the bar with `note` added (a note it already shows is not added again).
  void Tell(const std::string& note);
  // What the bar shows, one note a line; "" when it is closed.
  std::string Text() const;

  // Read-only text, not a label: the skin lays its own labels over a window's plain ones.
  Gtk::TextView text;
};

}  // namespace velmora
