#include "mainwindow/AddressCompletion.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <set>

#include "common/History.h"
#include "common/HistoryIndex.h"
#include "hosted/AddressFixup.h"

namespace velmora {

namespace {

// An input method may hand over the text of a key a little after the key itself.
constexpr gint64 kInputMethodMicroseconds = 300'000;

// Whether the event GTK is handling now is a key pressed; nothing when it handles no event.
std::optional<bool> HandlingKey() {
  GdkEvent* event = gtk_get_current_event();
  if (event == nullptr) return std::nullopt;
  const bool key = event->type == GDK_KEY_PRESS;
  gdk_event_free(event);
  return key;
}

}  // namespace

std::vector<TitledPage> CompletionChoices(std::string_view typed,
                                          const std::vector<TitledPage>& bookmarks,
                                          const History* history, std::size_t limit) {
  const std::vector<std::string> words = SearchWords(typed);
  std::vector<TitledPage> choices;
  if (words.empty()) return choices;
  std::set<std::string> offered;
  for (const TitledPage& page : bookmarks) {
    if (choices.size() >= limit) return choices;
    if (HoldsEveryWord(page.title, page.url, words) && offered.insert(page.url).second) {
      choices.push_back(page);
    }
  }
  if (history == nullptr) return choices;
  // As many again as may be taken: some may be bookmarks already offered.
  for (const HistoryEntry& entry : history->Search(typed, limit + offered.size())) {
    if (choices.size() >= limit) break;
    if (offered.insert(entry.url).second) choices.push_back(TitledPage{entry.url, entry.title});
  }
  return choices;
}

AddressCompletion::AddressCompletion(Gtk::Entry& entry, History* history, Bookmarks bookmarks,
                                     Open open)
    : entry_(entry),
      history_(history),
      bookmarks_(std::move(bookmarks)),
      open_(std::move(open)),
      rows_(Gtk::ListStore::create(columns_)) {
  view_.set_model(rows_);
  view_.append_column("Title", columns_.title);
  view_.append_column("Address", columns_.url);
  for (Gtk::TreeViewColumn* column : view_.get_columns()) {
    column->set_expand(true);
    if (auto* text = dynamic_cast<Gtk::CellRendererText*>(column->get_first_cell())) {
      text->property_ellipsize() = Pango::ELLIPSIZE_END;
    }
  }
  view_.set_headers_visible(false);
  view_.set_activate_on_single_click(true);
  view_.set_can_focus(false);
  view_.set_enable_search(false);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.set_propagate_natural_height(true);
  scroller_.set_max_content_height(400);
  scroller_.set_shadow_type(Gtk::SHADOW_OUT);
  scroller_.add(view_);
  popup_.add(scroller_);
  popup_.set_type_hint(Gdk::WINDOW_TYPE_HINT_COMBO);
  scroller_.show_all();

  connections_.push_back(
      entry_.signal_changed().connect(sigc::mem_fun(*this, &AddressCompletion::entry_Changed)));
  // Before the box's own handling, so a key meant for the list does not reach it.
  connections_.push_back(entry_.signal_key_press_event().connect(
      sigc::mem_fun(*this, &AddressCompletion::entry_KeyPress), false));
  connections_.push_back(
      entry_.signal_activate().connect(sigc::mem_fun(*this, &AddressCompletion::entry_Activate)));
  connections_.push_back(entry_.signal_focus_out_event().connect(
      sigc::mem_fun(*this, &AddressCompletion::entry_FocusOut)));
  view_.signal_row_activated().connect(sigc::mem_fun(*this, &AddressCompletion::view_RowActivated));
}

AddressCompletion::~AddressCompletion() {
  // The box may outlive the completion.
  for (sigc::connection& connection : connections_) connection.disconnect();
  fit_.disconnect();
}

bool AddressCompletion::Showing() const {
  return popup_.get_visible();
}

int AddressCompletion::ChosenRow() const {
  const auto chosen = const_cast<Gtk::TreeView&>(view_).get_selection()->get_selected();
  if (!chosen) return -1;
  return rows_->get_path(chosen)[0];
}

void AddressCompletion::entry_Changed() {
  if (setting_ || !entry_.has_focus()) return;
  // Text typed, not set by the window (the address of a page shown): the change comes with a key,
  // or, from an input method, just after one.
  const std::optional<bool> key = HandlingKey();
  const bool typed = key ? *key : g_get_monotonic_time() - lastKey_ < kInputMethodMicroseconds;
  if (typed) Offer();
}

bool AddressCompletion::entry_KeyPress(GdkEventKey* event) {
  lastKey_ = g_get_monotonic_time();
  if (!Showing()) return false;
  switch (event->keyval) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      Move(1);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      Move(-1);
      return true;
    case GDK_KEY_Escape:
      Hide();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      if (const int row = ChosenRow(); row >= 0) {
        Choose(static_cast<std::size_t>(row));
        return true;
      }
      // Nothing chosen: the box's own Return loads the text.
      Hide();
      return false;
    default:
      return false;
  }
}

void AddressCompletion::entry_Activate() {
  Hide();
  if (history_ != nullptr) history_->ExpectTyped(AddressToUri(entry_.get_text().raw()));
}

bool AddressCompletion::entry_FocusOut(GdkEventFocus*) {
  Hide();
  return false;
}

void AddressCompletion::view_RowActivated(const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
  if (!path.empty() && path[0] >= 0) Choose(static_cast<std::size_t>(path[0]));
}

void AddressCompletion::Offer() {
  choices_ =
      CompletionChoices(entry_.get_text().raw(),
                        bookmarks_ ? bookmarks_() : std::vector<TitledPage>{}, history_, kRows);
  if (choices_.empty()) {
    Hide();
    return;
  }
  rows_->clear();
  for (const TitledPage& page : choices_) {
    Gtk::TreeModel::Row row = *rows_->append();
    row[columns_.title] = page.title.empty() ? page.url : page.title;
    row[columns_.url] = page.url;
  }
  view_.get_selection()->unselect_all();
  Place();
}

void AddressCompletion::Place() {
  Gtk::Widget* top = entry_.get_toplevel();
  if (top == nullptr || !top->get_realized()) return;
  int left = 0;
  int below = 0;
  entry_.translate_coordinates(*top, 0, entry_.get_allocated_height(), left, below);
  int originX = 0;
  int originY = 0;
  top->get_window()->get_origin(originX, originY);
  if (auto* window = dynamic_cast<Gtk::Window*>(top)) popup_.set_transient_for(*window);
  // As wide as the box, as high as its rows (up to the scroller's most), so a shorter list than
  // the one before shrinks the window. The view measures its rows when it lays them out: the
  // height is taken again once it has.
  const int width = std::max(entry_.get_allocated_width(), 300);
  popup_.set_size_request(width, -1);
  FitHeight();
  fit_.disconnect();
  fit_ = Glib::signal_idle().connect([this] {
    FitHeight();
    return false;
  });
  popup_.move(originX + left, originY + below);
  popup_.show();
}

void AddressCompletion::FitHeight() {
  int minimum = 0;
  int natural = 0;
  popup_.get_preferred_height_for_width(std::max(entry_.get_allocated_width(), 300), minimum,
                                        natural);
  popup_.resize(std::max(entry_.get_allocated_width(), 300), std::max(minimum, natural));
}

void AddressCompletion::Hide() {
  if (popup_.get_visible()) popup_.hide();
}

void AddressCompletion::Move(int step) {
  const int count = static_cast<int>(choices_.size());
  int row = ChosenRow() + step;
  if (row >= count) row = count - 1;
  if (row < 0) {
    view_.get_selection()->unselect_all();
    return;
  }
  const Gtk::TreeModel::Path path(std::to_string(row));
  view_.get_selection()->select(path);
  view_.scroll_to_row(path);
}

void AddressCompletion::Choose(std::size_t row) {
  if (row >= choices_.size()) return;
  const std::string url = choices_[row].url;
  Hide();
  setting_ = true;
  entry_.set_text(url);
  entry_.set_position(-1);
  setting_ = false;
  if (history_ != nullptr) history_->ExpectTyped(url);
  if (open_) open_(url);
}

}  // namespace velmora
