// The History window: the pages visited, the most recent first, with the title, the address and
// the time of the last visit of each; a search box narrows them as the user types (every word, in
// the title or the address, any case). Return or a double click opens a page; the Delete key or
// the "Delete" button forgets it; "Clear the Last Hour" forgets the last hour's visits and "Clear
// Everything", once confirmed, the whole history. One window for the program: it follows every
// change of the history while it is open.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class History;

class HistoryWindow : public Gtk::Window {
 public:
  using Open = std::function<void(const std::string& url)>;
  // The rows shown at most: the newest of what matches.
  static constexpr std::size_t kShownMost = 5000;

  // Shows `history` (which outlives the window); `open` gets the address of a page opened.
  HistoryWindow(History& history, Open open);
  ~HistoryWindow() override;
  HistoryWindow(const HistoryWindow&) = delete;
  HistoryWindow& operator=(const HistoryWindow&) = delete;

  // The addresses listed, in their order.
  std::vector<std::string> ListedUrls() const;
  // The confirmation "Clear Everything" asks for while it is open; null otherwise.
  Gtk::MessageDialog* Confirmation() noexcept { return confirm_.get(); }

  Gtk::SearchEntry txtSearch;
  Gtk::TreeView lstPages;
  Gtk::Button cmdDelete{"Delete"};
  Gtk::Button cmdClearHour{"Clear the Last Hour"};
  Gtk::Button cmdClearAll{"Clear Everything"};
  Gtk::Label lblCount;

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() {
      add(title);
      add(url);
      add(when);
    }
    Gtk::TreeModelColumn<Glib::ustring> title;
    Gtk::TreeModelColumn<Glib::ustring> url;
    Gtk::TreeModelColumn<Glib::ustring> when;
  };

  void txtSearch_Changed();
  void lstPages_RowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn* column);
  bool lstPages_KeyPress(GdkEventKey* event);
  void cmdDelete_Click();
  void cmdClearHour_Click();
  void cmdClearAll_Click();
  void confirm_Response(int response);

  // Lists the entries matching the search again (later, when the window is hidden).
  void Fill();
  // The address of the selected row; "" when none is.
  std::string Selected() const;

  History& history_;
  Open open_;
  std::size_t listener_ = 0;
  bool stale_ = false;  // changed while hidden
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> rows_;
  Gtk::Box layout_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::ScrolledWindow scroller_;
  std::unique_ptr<Gtk::MessageDialog> confirm_;
};

// The time of a visit as the window shows it: local date and time to the minute.
std::string VisitTimeText(std::int64_t time);

}  // namespace velmora
