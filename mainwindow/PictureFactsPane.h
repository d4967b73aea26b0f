// The pane beside the picture viewer: what is known of the picture shown, one fact a row, its
// label and its value (FactsAbout's lines, known facts only). The values are read-only text the
// user can select; the address and the position have a Copy button each. The rows are read-only
// entries, not labels: the window's skin covers plain labels with its own.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/PictureAbout.h"

namespace velmora {

class PictureFactsPane : public Gtk::ScrolledWindow {
 public:
  static constexpr int kWidth = 340;

  PictureFactsPane();

  // Shows the facts of `entry`, found on `pageUrl` that declares `pageLicence`.
  void Show(const PictureEntry& entry, std::string_view pageUrl, std::string_view pageLicence);
  // The rows shown: label and value, in order.
  std::vector<std::pair<std::string, std::string>> Rows() const;
  // The Copy button of a fact shown (the address, the position); null for one without.
  Gtk::Button* CopyButton(FactKind kind);

 private:
  struct Row {
    FactKind kind;
    std::unique_ptr<Gtk::Entry> label;
    std::unique_ptr<Gtk::Entry> value;
    std::unique_ptr<Gtk::Button> copy;
  };
  // Puts `text` on the clipboard and says so on the button.
  static void Copy(Gtk::Button& button, const std::string& text);

  Gtk::Grid grid_;
  std::vector<Row> rows_;
};

}  // namespace velmora
