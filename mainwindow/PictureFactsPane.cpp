/*
 * Builds one row per fact that FactsAbout gives for a picture. The label and the value are each a
 * read-only entry, and an address or a position also gets a Copy button. Show tears down and
 * rebuilds every row on each call, and rows_ owns the widgets. Rows and CopyButton read rows_
 * back, so they report what the last Show built.
 */
#include "mainwindow/PictureFactsPane.h"

#include <gtkmm/clipboard.h>

namespace velmora {

namespace {

// The label column: wide enough for "Page licence".
constexpr int kLabelChars = 12;

}  // namespace

PictureFactsPane::PictureFactsPane() {
  // As wide as asked: a long value scrolls within its row.
  set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
  // kWidth fixes the requested width, and -1 leaves the height to the parent.
  set_size_request(kWidth, -1);
  // Its rows stretch within it; it takes no more than its width beside the picture.
  set_hexpand(false);
  grid_.set_row_spacing(2);
  grid_.set_column_spacing(4);
  grid_.set_border_width(6);
  grid_.get_style_context()->add_class("picture-facts");
  add(grid_);
  grid_.show();
}

void PictureFactsPane::Show(const PictureEntry& entry, std::string_view pageUrl,
                            std::string_view pageLicence) {
  // Each row's widgets leave the grid before rows_.clear() frees them, so the grid never keeps a
  // child that has been destroyed.
  for (Row& row : rows_) {
    grid_.remove(*row.label);
    grid_.remove(*row.value);
    if (row.copy) grid_.remove(*row.copy);
  }
  rows_.clear();
  // PositionText is worked out once, before the loop. The Position row's button copies this text,
  // not that row's shown value.
  const std::string position = PositionText(entry.picture.meta);
  int top = 0;
  for (const PictureFact& fact : FactsAbout(entry, pageUrl, pageLicence)) {
    Row row{fact.kind, std::make_unique<Gtk::Entry>(), std::make_unique<Gtk::Entry>(), nullptr};
    row.label->set_text(fact.label);
    row.label->set_has_frame(false);
    row.label->set_editable(false);
    row.label->set_can_focus(false);
    row.label->set_width_chars(kLabelChars);
    row.label->get_style_context()->add_class("address-label");
    row.value->set_text(fact.value);
    row.value->set_editable(false);
    row.value->set_hexpand(true);
    // A width of one character together with hexpand lets the value column shrink to the pane,
    // rather than widen it to fit the text. The tooltip holds the full value.
    row.value->set_width_chars(1);
    row.value->set_tooltip_text(fact.value);
    grid_.attach(*row.label, 0, top);
    grid_.attach(*row.value, 1, top);
    // Only an Address or a Position fact can be copied. Any other kind gets an empty string, which
    // means no button.
    const std::string copied = fact.kind == FactKind::Address    ? fact.value
                               : fact.kind == FactKind::Position ? position
                                                                 : std::string();
    // A Position whose PositionText is empty also gets no button.
    if (!copied.empty()) {
      row.copy = std::make_unique<Gtk::Button>("Copy");
      row.copy->set_tooltip_text(
          "Copy the " + std::string(fact.kind == FactKind::Address ? "address" : "position") +
          " to the clipboard");
      // The button owns its clicked signal, so the lambda's raw pointer cannot outlive the button.
      Gtk::Button* button = row.copy.get();
      row.copy->signal_clicked().connect([button, copied] { Copy(*button, copied); });
      grid_.attach(*row.copy, 2, top);
    }
    ++top;
    rows_.push_back(std::move(row));
  }
  grid_.show_all();
}

std::vector<std::pair<std::string, std::string>> PictureFactsPane::Rows() const {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Row& row : rows_) rows.emplace_back(row.label->get_text(), row.value->get_text());
  return rows;
}

// This is the first row of that kind. Its copy is null when that row got no button.
Gtk::Button* PictureFactsPane::CopyButton(FactKind kind) {
  for (Row& row : rows_) {
    if (row.kind == kind) return row.copy.get();
  }
  return nullptr;
}

void PictureFactsPane::Copy(Gtk::Button& button, const std::string& text) {
  Gtk::Clipboard::get()->set_text(text);
  // The label stays "Copied" until Show builds the row again.
  button.set_label("Copied");
}

}  // namespace velmora
