/*
 * Builds a warning bar that gathers notes one per line, skipping repeats; closing it hides it and
 * empties the text, so Text gives "" afterwards.
 */
#include "mainwindow/NoteBar.h"

#include <gtkmm/box.h>

namespace velmora {

NoteBar::NoteBar() {
  set_message_type(Gtk::MESSAGE_WARNING);
  set_show_close_button(true);
  text.set_editable(false);
  text.set_cursor_visible(false);
  text.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  text.show();
  if (auto* content = dynamic_cast<Gtk::Box*>(get_content_area())) content->pack_start(text);
  signal_response().connect([this](int) {
    hide();
    text.get_buffer()->set_text("");
  });
  // Keeps the bar hidden when the window shows all its children; only Tell shows it.
  set_no_show_all(true);
}

void NoteBar::Tell(const std::string& note) {
  if (note.empty()) return;
  const std::string shown = text.get_buffer()->get_text();
  // Wrapping both sides in newlines matches whole lines only, so "disk" is not taken as shown
  // inside "disk full".
  if (("\n" + shown + "\n").find("\n" + note + "\n") == std::string::npos) {
    text.get_buffer()->set_text(shown.empty() ? note : shown + "\n" + note);
  }
  show();
}

std::string NoteBar::Text() const {
  return get_visible() ? std::string(text.get_buffer()->get_text()) : std::string();
}

}  // namespace velmora
