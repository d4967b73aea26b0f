// The address box's completion: as the user types, a list under the box offers the bookmarks and
// then the pages of the history whose title or address holds every word typed (any case, any
// order), each shown with its title and address. Down and Up move through the list, Return or a
// click opens the choice, Escape closes the list, and typing on narrows it. Return with nothing
// chosen is left to the box itself (the window's Go loads the text as typed), and the address so
// typed is told to the history, which counts its visit as typed.
//
// It attaches to any entry from outside (the main window's txtUrl) and keeps the list in a popup
// window of its own, which takes no focus: the keys stay in the box. Its answers come from memory
// (common/HistoryIndex.h), well within a key's time.
#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>
#include <sigc++/trackable.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TitledPage.h"

namespace velmora {

class History;

// The pages offered for `typed`: the bookmarks that hold every word, in their own order, then the
// history's best entries that do, each address once, at most `limit` in all. Nothing for blank
// text.
std::vector<TitledPage> CompletionChoices(std::string_view typed,
                                          const std::vector<TitledPage>& bookmarks,
                                          const History* history, std::size_t limit);

class AddressCompletion : public sigc::trackable {
 public:
  using Bookmarks = std::function<std::vector<TitledPage>()>;
  using Open = std::function<void(const std::string& url)>;
  // The rows the list shows at most.
  static constexpr std::size_t kRows = 12;

  // Completes what is typed into `entry` from `bookmarks` (may be empty) and `history` (may be
  // null); `open` gets the address chosen, after the box shows it.
  AddressCompletion(Gtk::Entry& entry, History* history, Bookmarks bookmarks, Open open);
  ~AddressCompletion();
  AddressCompletion(const AddressCompletion&) = delete;
  AddressCompletion& operator=(const AddressCompletion&) = delete;

  // Whether the list is shown, and what it offers, in its order.
  bool Showing() const;
  const std::vector<TitledPage>& Choices() const noexcept { return choices_; }
  // The row chosen with the keys; -1 when none is.
  int ChosenRow() const;
  // The list's view, for a click on a row.
  Gtk::TreeView& List() noexcept { return view_; }

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(title);
      add(url);
    }
    Gtk::TreeModelColumn<Glib::ustring> title;
    Gtk::TreeModelColumn<Glib::ustring> url;
  };

  void entry_Changed();
  bool entry_KeyPress(GdkEventKey* event);
  void entry_Activate();
  bool entry_FocusOut(GdkEventFocus* event);
  void view_RowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn* column);

  // Offers the choices for the text in the box; hides the list when there are none.
  void Offer();
  void Place();
  // Makes the list as high as its rows.
  void FitHeight();
  void Hide();
  // Moves the choice one row down (+1) or up (-1); above the first row nothing is chosen.
  void Move(int step);
  void Choose(std::size_t row);

  Gtk::Entry& entry_;
  History* history_;
  Bookmarks bookmarks_;
  Open open_;
  std::vector<TitledPage> choices_;
  // True while the box's text is set from here, not typed.
  bool setting_ = false;
  gint64 lastKey_ = 0;  // when the last key was pressed in the box (monotonic, microseconds)

  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> rows_;
  Gtk::Window popup_{Gtk::WINDOW_POPUP};
  Gtk::ScrolledWindow scroller_;
  Gtk::TreeView view_;
  std::vector<sigc::connection> connections_;
  sigc::connection fit_;
};

}  // namespace velmora
