#include "mainwindow/OpenFileDialog.h"

#include <glibmm/main.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/window.h>

namespace velmora {

namespace {

// Runs the dialog with Cancel and `accept` buttons; the file chosen, or nothing.
std::optional<std::string> Run(Gtk::FileChooserDialog& dialog, const char* accept) {
  dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dialog.add_button(accept, Gtk::RESPONSE_ACCEPT);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  if (dialog.run() != Gtk::RESPONSE_ACCEPT) return std::nullopt;
  const std::string chosen = dialog.get_filename();
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

// A save dialog over `parent` that proposes `proposed`; the path chosen, or nothing.
std::optional<std::filesystem::path> AskWhereToSave(Gtk::Window& parent, const std::string& title,
                                                    const std::filesystem::path& proposed,
                                                    bool confirmReplace) {
  Gtk::FileChooserDialog dialog(parent, title, Gtk::FILE_CHOOSER_ACTION_SAVE);
  dialog.set_do_overwrite_confirmation(confirmReplace);
  if (proposed.has_parent_path()) dialog.set_current_folder(proposed.parent_path().string());
  dialog.set_current_name(proposed.filename().string());
  return Run(dialog, "_Save");
}

}  // namespace

std::optional<std::string> GtkOpenFileDialog::ShowOpen(Gtk::Window& parent) {
  Gtk::FileChooserDialog dialog(parent, "Open", Gtk::FILE_CHOOSER_ACTION_OPEN);
  if (!FileName.empty()) dialog.set_filename(FileName);
  const std::optional<std::string> chosen = Run(dialog, "_Open");
  if (chosen) FileName = *chosen;
  return chosen;
}

// A save dialog names the new folder, which a folder chooser cannot propose; choosing an
// existing folder fills that one.
std::optional<std::filesystem::path> GtkOpenFileDialog::ShowSaveFolder(
    Gtk::Window& parent, const std::filesystem::path& proposed) {
  return AskWhereToSave(parent, "Save Images in Folder", proposed, false);
}

std::optional<std::filesystem::path> GtkOpenFileDialog::ShowSaveFile(
    Gtk::Window& parent, const std::string& title, const std::filesystem::path& proposed) {
  return AskWhereToSave(parent, title, proposed, true);
}

void OpenFileDialog::ShowSaveFileLater(
    Gtk::Window& parent, std::string title, std::filesystem::path proposed,
    std::function<void(const std::optional<std::filesystem::path>& file)> answer) {
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this, &parent, title = std::move(title), proposed = std::move(proposed),
       answer = std::move(answer)] { answer(ShowSaveFile(parent, title, proposed)); },
      parent));
}

}  // namespace velmora
