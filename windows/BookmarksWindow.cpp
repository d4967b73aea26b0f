/*
 * Shows the Bookmarks store as a two-column list that Fill rebuilds whenever the store signals a
 * change. The constructor subscribes and the destructor unsubscribes. A row's place in `rows` is
 * taken as its index in store_.List(), so each action reads Selected(), calls the store and then
 * shows store_.Note(). Edits reach the store through Edit, keyed by the old address. A cell can be
 * edited only while F2 has set it editable, and both the edited and the cancelled handlers clear
 * that flag again.
 */
#include "windows/BookmarksWindow.h"

#include <gtkmm/cellrenderertext.h>

#include <algorithm>
#include <utility>

namespace velmora {

BookmarksWindow::BookmarksWindow(Bookmarks& store, std::function<void(const std::string&)> open)
    : rows(Gtk::ListStore::create(columns)), store_(store), open_(std::move(open)) {
  set_title("Bookmarks");
  set_default_size(640, 420);
  box_.set_border_width(8);

  list.set_model(rows);
  const auto addColumn = [this](const char* caption, Gtk::TreeModelColumn<Glib::ustring>& column,
                                int index) {
    list.append_column(caption, column);
    // The column was just appended in order, so `index` is also its position. A ustring column
    // gets a text renderer.
    auto* cell = dynamic_cast<Gtk::CellRendererText*>(list.get_column_cell_renderer(index));
    // A cell is edited only when asked (F2): a click, or the second click of a double click,
    // selects and opens instead of editing.
    cell->signal_edited().connect(
        [this, cell, index](const Glib::ustring& path, const Glib::ustring& text) {
          cell->property_editable() = false;
          CellEdited(path, text, index);
        });
    cell->signal_editing_canceled().connect([cell] { cell->property_editable() = false; });
    list.get_column(index)->set_resizable(true);
    list.get_column(index)->set_expand(true);
  };
  addColumn("Title", columns.title, 0);
  addColumn("Address", columns.url, 1);
  // The address column doubles as each row's tooltip.
  list.set_tooltip_column(1);
  list.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { OpenSelected(); });
  // Connected with after = false, so Delete, Return and F2 are handled before the tree view's own
  // key handling.
  list.signal_key_press_event().connect(sigc::mem_fun(*this, &BookmarksWindow::on_list_key), false);
  list.get_selection()->signal_changed().connect([this] { ShowSelected(); });
  scroller_.add(list);
  scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroller_.set_vexpand(true);
  box_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  fields_.set_row_spacing(4);
  fields_.set_column_spacing(6);
  lblTitle.set_halign(Gtk::ALIGN_END);
  lblAddress.set_halign(Gtk::ALIGN_END);
  txtTitle.set_hexpand(true);
  fields_.attach(lblTitle, 0, 0);
  fields_.attach(txtTitle, 1, 0);
  fields_.attach(lblAddress, 0, 1);
  fields_.attach(txtAddress, 1, 1);
  box_.pack_start(fields_, Gtk::PACK_SHRINK);
  // Return in a field keeps what it says.
  txtTitle.signal_activate().connect([this] { ChangeSelected(); });
  txtAddress.signal_activate().connect([this] { ChangeSelected(); });

  cmdOpen.signal_clicked().connect([this] { OpenSelected(); });
  cmdChange.signal_clicked().connect([this] { ChangeSelected(); });
  cmdRemove.signal_clicked().connect([this] { RemoveSelected(); });
  cmdRemove.set_tooltip_text("Remove the selected bookmark (Delete)");
  lblNote.set_halign(Gtk::ALIGN_START);
  lblNote.set_line_wrap(true);
  buttons_.pack_start(lblNote, Gtk::PACK_EXPAND_WIDGET);
  buttons_.pack_end(cmdRemove, Gtk::PACK_SHRINK);
  buttons_.pack_end(cmdChange, Gtk::PACK_SHRINK);
  buttons_.pack_end(cmdOpen, Gtk::PACK_SHRINK);
  box_.pack_start(buttons_, Gtk::PACK_SHRINK);
  add(box_);

  // The returned id is kept for Unlisten. The explicit Fill fills the list whether or not Refresh
  // sends a notice.
  listening_ = store_.Listen([this] { Fill(); });
  store_.Refresh();
  Fill();
  lblNote.set_text(store_.Note());
  box_.show_all();
}

BookmarksWindow::~BookmarksWindow() {
  // Without this, the store would call Fill on a destroyed window.
  store_.Unlisten(listening_);
}

void BookmarksWindow::Fill() {
  // The same bookmark stays selected when it is still there.
  std::string url;
  // The address is read before clear(), because clearing the rows drops the selection.
  if (const auto row = list.get_selection()->get_selected()) {
    url = Glib::ustring((*row)[columns.url]);
  }
  rows->clear();
  std::optional<std::size_t> again;
  for (const TitledPage& page : store_.List()) {
    auto row = *rows->append();
    row[columns.title] = page.title;
    row[columns.url] = page.url;
    // The row just appended has index size − 1, so the third row gives 2. If several rows share
    // the address, the last one wins.
    if (page.url == url) again = rows->children().size() - 1;
  }
  if (again) Select(*again);
  // The fields and buttons then follow the new selection, or blank out if the bookmark is gone.
  ShowSelected();
}

std::optional<std::size_t> BookmarksWindow::Selected() {
  const auto row = list.get_selection()->get_selected();
  if (!row) return std::nullopt;
  return static_cast<std::size_t>(rows->get_path(row)[0]);
}

void BookmarksWindow::Select(std::size_t row) {
  // A row past the end is ignored.
  if (row >= rows->children().size()) return;
  // The path string "2" names the third top-level row.
  const Gtk::TreeModel::Path path(std::to_string(row));
  list.get_selection()->select(path);
  list.set_cursor(path);
}

void BookmarksWindow::ShowSelected() {
  const auto selected = Selected();
  const bool any = selected.has_value();
  txtTitle.set_text(any ? store_.List().at(*selected).title : "");
  txtAddress.set_text(any ? store_.List().at(*selected).url : "");
  // With nothing selected, the fields are empty and all three buttons are greyed out.
  for (Gtk::Button* button : {&cmdOpen, &cmdChange, &cmdRemove}) button->set_sensitive(any);
}

void BookmarksWindow::OpenSelected() {
  const auto selected = Selected();
  if (selected && open_) open_(store_.List().at(*selected).url);
}

void BookmarksWindow::RemoveSelected() {
  const auto selected = Selected();
  if (!selected) return;
  const std::size_t row = *selected;
  // The row's address is what identifies the bookmark to the store.
  store_.Remove(store_.List().at(row).url);
  lblNote.set_text(store_.Note());
  // The next bookmark (or the new last one) is selected, so Delete can go on.
  if (!rows->children().empty()) Select(std::min<std::size_t>(row, rows->children().size() - 1));
}

void BookmarksWindow::ChangeSelected() {
  const auto selected = Selected();
  if (!selected) return;
  // The old address is copied before Edit changes the list it comes from.
  const std::string url = store_.List().at(*selected).url;
  const std::string address = txtAddress.get_text();
  store_.Edit(url, {address, txtTitle.get_text()});
  lblNote.set_text(store_.Note());
  // The bookmark is found again by its new address. If the store refused the change, no row
  // matches and nothing is selected here.
  for (std::size_t i = 0; i < store_.List().size(); ++i) {
    if (store_.List()[i].url == address) Select(i);
  }
}

void BookmarksWindow::CellEdited(const Glib::ustring& path, const Glib::ustring& text, int column) {
  const auto row = static_cast<std::size_t>(Gtk::TreeModel::Path(path)[0]);
  // A row that is no longer in the store is ignored.
  if (row >= store_.List().size()) return;
  TitledPage changed = store_.List()[row];
  const std::string url = changed.url;
  (column == 0 ? changed.title : changed.url) = text;
  store_.Edit(url, changed);
  lblNote.set_text(store_.Note());
  // A change the store did not take shows the bookmark as it still is.
  Fill();
}

bool BookmarksWindow::on_list_key(GdkEventKey* event) {
  // A key pressed with Ctrl, Shift, Alt or any other default modifier is left to the tree view.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return false;
  switch (event->keyval) {
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      RemoveSelected();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      OpenSelected();
      return true;
    // The cell under the list's cursor (the title when none is chosen) edited in place.
    case GDK_KEY_F2: {
      Gtk::TreeModel::Path path;
      Gtk::TreeViewColumn* column = nullptr;
      list.get_cursor(path, column);
      // With no cursor row, F2 is consumed and nothing is edited.
      if (path.empty()) return true;
      if (column == nullptr) column = list.get_column(0);
      auto* cell = dynamic_cast<Gtk::CellRendererText*>(column->get_first_cell());
      cell->property_editable() = true;
      // The cell is made editable just before set_cursor starts editing, and the handlers set up
      // in the constructor turn it off again.
      list.set_cursor(path, *column, true);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace velmora
