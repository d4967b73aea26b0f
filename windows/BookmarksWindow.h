// The "Bookmarks" window: the user's bookmarks as a list of title and address, both edited in
// place (F2 on a cell, Return keeps it) or in the fields under the list (Return or Change keeps
// them), removed with the Delete key or the Remove button, and opened with a double click on a
// row, Return or the Open button. It follows the shared list as other windows change it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "common/Bookmarks.h"

namespace velmora {

class BookmarksWindow : public Gtk::Window {
 public:
  // The window of `store` (which outlives it); `open` is given the address of a bookmark opened.
  BookmarksWindow(Bookmarks& store, std::function<void(const std::string& url)> open);
  ~BookmarksWindow() override;
  BookmarksWindow(const BookmarksWindow&) = delete;
  BookmarksWindow& operator=(const BookmarksWindow&) = delete;

  // The row selected (its place in the list); nothing when none is.
  std::optional<std::size_t> Selected();
  void Select(std::size_t row);
  // What the buttons do, on the selected bookmark.
  void OpenSelected();
  void RemoveSelected();
  // Gives the selected bookmark the title and address of the two fields.
  void ChangeSelected();

  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(title);
      add(url);
    }
    Gtk::TreeModelColumn<Glib::ustring> title;
    Gtk::TreeModelColumn<Glib::ustring> url;
  };
  Columns columns;
  Glib::RefPtr<Gtk::ListStore> rows;
  Gtk::TreeView list;
  Gtk::Entry txtTitle;
  Gtk::Entry txtAddress;
  Gtk::Button cmdOpen{"Open"};
  Gtk::Button cmdChange{"Change"};
  Gtk::Button cmdRemove{"Remove"};
  // What the store said of its last change ("" when nothing).
  Gtk::Label lblNote;

 private:
  void Fill();
  void ShowSelected();
  // A cell edited in place: column 0 the title, 1 the address.
  void CellEdited(const Glib::ustring& path, const Glib::ustring& text, int column);
  bool on_list_key(GdkEventKey* event);

  Bookmarks& store_;
  std::function<void(const std::string&)> open_;
  std::size_t listening_;
  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::ScrolledWindow scroller_;
  Gtk::Grid fields_;
  Gtk::Label lblTitle{"Title:"};
  Gtk::Label lblAddress{"Address:"};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
};

}  // namespace velmora
