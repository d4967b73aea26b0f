/*
 * Shows the history in a list store filled by History::Newest with the search text, and fills it
 * again whenever the history reports a change. While the window is hidden, Fill only marks the
 * list stale, and the show signal fills it then. The buttons and the Delete key call Remove,
 * ClearSince or ClearAll on the history. The listener registered in the constructor is removed in
 * the destructor.
 */
#include "windows/HistoryWindow.h"

#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <glibmm/main.h>

#include <algorithm>
#include <ctime>

#include "common/History.h"

namespace velmora {

namespace {

// Seconds in an hour, taken off the current Unix time for "Clear the Last Hour".
constexpr std::int64_t kHour = 3600;

}  // namespace

// Gives "" when GLib cannot turn the value into a local time or cannot format it.
std::string VisitTimeText(std::int64_t time) {
  g_autoptr(GDateTime) at = g_date_time_new_from_unix_local(time);
  if (at == nullptr) return "";
  g_autofree gchar* text = g_date_time_format(at, "%Y-%m-%d %H:%M");
  return text != nullptr ? text : "";
}

HistoryWindow::HistoryWindow(History& history, Open open)
    : history_(history), open_(std::move(open)), rows_(Gtk::ListStore::create(columns_)) {
  set_title("History");
  set_default_size(760, 520);
  set_border_width(8);

  txtSearch.set_placeholder_text("Search the pages visited");
  lstPages.set_model(rows_);
  lstPages.append_column("Title", columns_.title);
  lstPages.append_column("Address", columns_.url);
  lstPages.append_column("Last Visit", columns_.when);
  // Only the title and address columns expand and ellipsize at the end; the time column keeps its
  // natural width.
  for (int i = 0; i < 2; ++i) {
    Gtk::TreeViewColumn* column = lstPages.get_column(i);
    column->set_expand(true);
    column->set_resizable(true);
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(column->get_first_cell())) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
    }
  }
  // The tree's own type-ahead is off, so typing filters only through txtSearch.
  lstPages.set_enable_search(false);
  scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroller_.set_shadow_type(Gtk::SHADOW_IN);
  scroller_.add(lstPages);

  lblCount.set_xalign(0);
  buttons_.pack_start(lblCount, Gtk::PACK_EXPAND_WIDGET);
  for (Gtk::Button* button : {&cmdDelete, &cmdClearHour, &cmdClearAll}) {
    buttons_.pack_start(*button, Gtk::PACK_SHRINK);
  }
  layout_.pack_start(txtSearch, Gtk::PACK_SHRINK);
  layout_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  layout_.pack_start(buttons_, Gtk::PACK_SHRINK);
  add(layout_);
  layout_.show_all();

  txtSearch.signal_changed().connect(sigc::mem_fun(*this, &HistoryWindow::txtSearch_Changed));
  lstPages.signal_row_activated().connect(
      sigc::mem_fun(*this, &HistoryWindow::lstPages_RowActivated));
  // Connected before the default handler (false), so Delete and keypad Delete reach
  // cmdDelete_Click first; returning true stops the tree view from handling them too.
  lstPages.signal_key_press_event().connect(sigc::mem_fun(*this, &HistoryWindow::lstPages_KeyPress),
                                            false);
  cmdDelete.signal_clicked().connect(sigc::mem_fun(*this, &HistoryWindow::cmdDelete_Click));
  cmdClearHour.signal_clicked().connect(sigc::mem_fun(*this, &HistoryWindow::cmdClearHour_Click));
  cmdClearAll.signal_clicked().connect(sigc::mem_fun(*this, &HistoryWindow::cmdClearAll_Click));
  // A Fill skipped while hidden set stale_; showing the window lists the entries once.
  signal_show().connect([this] {
    if (stale_) Fill();
  });
  // The handle is kept for Unlisten in the destructor.
  listener_ = history_.Listen([this] { Fill(); });
  Fill();
}

HistoryWindow::~HistoryWindow() {
  history_.Unlisten(listener_);
}

std::vector<std::string> HistoryWindow::ListedUrls() const {
  std::vector<std::string> urls;
  for (const Gtk::TreeModel::Row& row : rows_->children()) {
    urls.push_back(Glib::ustring(row[columns_.url]).raw());
  }
  return urls;
}

void HistoryWindow::txtSearch_Changed() {
  Fill();
}

void HistoryWindow::lstPages_RowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
  const Gtk::TreeModel::iterator row = rows_->get_iter(path);
  if (row && open_) open_(Glib::ustring((*row)[columns_.url]).raw());
}

bool HistoryWindow::lstPages_KeyPress(GdkEventKey* event) {
  if (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete) return false;
  cmdDelete_Click();
  return true;
}

void HistoryWindow::cmdDelete_Click() {
  const std::string url = Selected();
  if (url.empty()) return;
  // The row below takes the place of the one removed, so Delete can go on down the list.
  int position = 0;
  if (const auto chosen = lstPages.get_selection()->get_selected()) {
    position = rows_->get_path(chosen)[0];
  }
  history_.Remove(url);
  const int count = static_cast<int>(rows_->children().size());
  if (count > 0) {
    // The same index is selected again, or the last row when the removed row was last: with 5 rows
    // and row 4 chosen, 4 rows remain and min(4, 3) selects row 3.
    const Gtk::TreeModel::Path next(std::to_string(std::min(position, count - 1)));
    lstPages.get_selection()->select(next);
    lstPages.set_cursor(next);
  }
}

void HistoryWindow::cmdClearHour_Click() {
  history_.ClearSince(static_cast<std::int64_t>(std::time(nullptr)) - kHour);
}

void HistoryWindow::cmdClearAll_Click() {
  confirm_ = std::make_unique<Gtk::MessageDialog>(*this, "Clear the whole history?", false,
                                                  Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true);
  confirm_->set_secondary_text("Every page visited is forgotten. This cannot be undone.");
  confirm_->add_button("Cancel", Gtk::RESPONSE_CANCEL);
  confirm_->add_button("Clear Everything", Gtk::RESPONSE_OK);
  // Cancel is the default, so pressing Return does not clear the history.
  confirm_->set_default_response(Gtk::RESPONSE_CANCEL);
  confirm_->signal_response().connect(sigc::mem_fun(*this, &HistoryWindow::confirm_Response));
  confirm_->show();
}

// Ownership of the dialog moves from confirm_ into a shared_ptr held by the idle callback, so
// Confirmation() returns null at once while the dialog lives until that callback has run.
void HistoryWindow::confirm_Response(int response) {
  // Taken down after this handler, not inside it.
  Glib::signal_idle().connect_once(
      [dialog = std::shared_ptr<Gtk::MessageDialog>(std::move(confirm_))] { dialog->hide(); });
  if (response == Gtk::RESPONSE_OK) history_.ClearAll();
}

void HistoryWindow::Fill() {
  if (!get_visible()) {
    stale_ = true;
    return;
  }
  stale_ = false;
  // Read before the rows are cleared, so the same address is selected again if it is still listed.
  const std::string selected = Selected();
  // At most kShownMost entries, the newest of those matching the search.
  const std::vector<HistoryEntry> entries = history_.Newest(txtSearch.get_text().raw(), kShownMost);
  rows_->clear();
  for (const HistoryEntry& entry : entries) {
    Gtk::TreeModel::Row row = *rows_->append();
    row[columns_.title] = entry.title;
    row[columns_.url] = entry.url;
    row[columns_.when] = VisitTimeText(entry.lastVisit);
    if (entry.url == selected) lstPages.get_selection()->select(row);
  }
  // With 12 pages and a search showing 3, the label reads "3 of 12 pages"; with an empty search
  // and every page listed, "12 pages". With an empty search and more than kShownMost pages, it
  // reads "5000 of N pages".
  const std::size_t all = history_.size();
  const std::string pages = std::to_string(all) + (all == 1 ? " page" : " pages");
  lblCount.set_text(entries.size() == all && txtSearch.get_text().empty()
                        ? pages
                        : std::to_string(entries.size()) + " of " + pages);
}

std::string HistoryWindow::Selected() const {
  // get_selection is not const, hence the const_cast; the tree view itself is not changed.
  const auto chosen = const_cast<Gtk::TreeView&>(lstPages).get_selection()->get_selected();
  return chosen ? Glib::ustring((*chosen)[columns_.url]).raw() : std::string();
}

}  // namespace velmora
