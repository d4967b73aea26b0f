/*
 * Drives the icon view of pictures. Show rebuilds a list store with one row per shown entry, and
 * items_ holds each row's entry index, url, byte sources and spoken text, while positionOf_ maps a
 * url back to its position. Selection, cursor, keys and clicks all work on shown positions, which
 * are the store's row indexes. bulk_ stops per-change counting, so a batch ends in one
 * CountSelected. Thumbnails are asked of ThumbnailCache when idle and come back through Changed,
 * keyed by url. Delayed callbacks check self_ so they do nothing once the grid is gone.
 */
#include "mainwindow/PictureGrid.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/accelgroup.h>
#include <gtkmm/icontheme.h>
#include <pango/pango.h>

#include <algorithm>
#include <set>

#include "analysis/PictureCaptions.h"

namespace velmora {

namespace {

constexpr int kPlaceholderSide = 48;

// The theme's generic-image icon, forced to kPlaceholderSide pixels. If the theme cannot load it,
// a plain filled square of the same size is used instead.
Glib::RefPtr<Gdk::Pixbuf> MakePlaceholder() {
  try {
    return Gtk::IconTheme::get_default()->load_icon("image-x-generic", kPlaceholderSide,
                                                    Gtk::ICON_LOOKUP_FORCE_SIZE);
  } catch (const Glib::Error&) {
    auto square =
        Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, kPlaceholderSide, kPlaceholderSide);
    square->fill(0x80808060);
    return square;
  }
}

bool IsKey(guint keyval, std::initializer_list<guint> keys) {
  return std::find(keys.begin(), keys.end(), keyval) != keys.end();
}

}  // namespace

// self_ holds a pointer to this grid, so idle callbacks can keep a weak_ptr to it and find it
// expired after destruction.
PictureGrid::PictureGrid(BrowserControl& page)
    : thumbnails_(page),
      placeholder_(MakePlaceholder()),
      self_(std::make_shared<PictureGrid*>(this)) {
  store_ = Gtk::ListStore::create(columns_);
  icons.set_model(store_);
  icons.set_selection_mode(Gtk::SELECTION_MULTIPLE);
  icons.set_item_width(kItemWidth);
  icons.set_row_spacing(4);
  icons.set_column_spacing(4);
  icons.set_margin(6);
  icons.set_tooltip_column(columns_.tooltip.index());
  icons.set_can_focus(true);
  icons.get_style_context()->add_class("picture-grid");
  captionCell_.property_scale() = 0.8;
  alsoCell_.property_scale() = 0.85;
  alsoCell_.property_style() = Pango::STYLE_ITALIC;
  creditCell_.property_scale() = 0.85;
  for (Gtk::CellRendererText* cell : {&captionCell_, &nameCell_, &creditCell_, &alsoCell_}) {
    cell->property_xalign() = 0.5;
    cell->property_alignment() = Pango::ALIGN_CENTER;
    cell->property_ellipsize() = Pango::ELLIPSIZE_MIDDLE;
  }
  // A caption too wide loses its end (the bytes, also in the tooltip), never the type.
  captionCell_.property_ellipsize() = Pango::ELLIPSIZE_END;
  // Every line is there in every item, empty where it says nothing: a line shown in some items
  // only (a cell's "visible" bound to a column) is laid out by the first items' and never shows.
  // Every cell has a fixed size: the view measures each of its items on every change (a
  // thumbnail that arrives), which for a thousand pictures of measured text takes a third of a
  // second and for fixed sizes nothing.
  int lineWidth = 0;
  int lineHeight = 0;
  icons.create_pango_layout("Ag")->get_pixel_size(lineWidth, lineHeight);
  pictureCell_.set_fixed_size(kThumbnailSide, kThumbnailSide);
  for (Gtk::CellRendererText* cell : {&captionCell_, &nameCell_, &creditCell_, &alsoCell_}) {
    cell->set_fixed_size(kItemWidth, lineHeight + 2 * static_cast<int>(cell->property_ypad()));
  }
  icons.pack_start(pictureCell_, false);
  icons.add_attribute(pictureCell_.property_pixbuf(), columns_.thumbnail);
  icons.pack_start(captionCell_, false);
  icons.add_attribute(captionCell_.property_text(), columns_.caption);
  icons.pack_start(nameCell_, false);
  icons.add_attribute(nameCell_.property_text(), columns_.name);
  icons.pack_start(creditCell_, false);
  icons.add_attribute(creditCell_.property_text(), columns_.credit);
  icons.pack_start(alsoCell_, false);
  icons.add_attribute(alsoCell_.property_text(), columns_.also);
  // The grid scrolls only vertically.
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_shadow_type(Gtk::SHADOW_IN);
  add(icons);
  icons.show();

  // A position past items_ gets an empty Spoken rather than reading out of range.
  icons.describe = [this](std::size_t position) {
    return position < items_.size() ? items_[position].spoken : PictureIcons::Spoken{};
  };
  // Bulk changes are counted once by whoever set bulk_, not here.
  icons.signal_selection_changed().connect([this] {
    if (!bulk_) CountSelected();
  });
  // Connected before the default handler (false). OnButtonPress returns true for the presses it
  // handles, which keeps the view's own click selection from running.
  icons.signal_button_press_event().connect(sigc::mem_fun(*this, &PictureGrid::OnButtonPress),
                                            false);
  icons.signal_key_press_event().connect(
      [this](GdkEventKey* event) { return HandleKey(event->keyval, event->state); }, false);
  // Focus that comes by the keyboard lands on a picture, the first in sight, so that a screen
  // reader names one and Return opens it; the selection stays as it is.
  icons.signal_focus_in_event().connect(
      [this](GdkEventFocus*) {
        // Nothing to do with no pictures or when a cursor is already set. Returning false lets the
        // focus change go on as usual.
        if (items_.empty() || Cursor()) return false;
        Gtk::TreeModel::Path first;
        Gtk::TreeModel::Path last;
        // Before layout, or with nothing in sight, the first picture takes the cursor.
        const bool seen = LaidOut() && icons.get_visible_range(first, last) && !first.empty();
        icons.set_cursor(seen ? first : PathOf(0), false);
        return false;
      },
      false);
  // The view's popup-menu signal opens the cursor's menu with no click event. It is claimed even
  // without a cursor.
  icons.signal_popup_menu().connect([this] {
    if (const auto cursor = Cursor()) MenuAsked.emit(EntryAt(*cursor), nullptr);
    return true;
  });
  // Scrolling and resizing both change what is on screen, so each schedules a new thumbnail
  // request.
  get_vadjustment()->signal_value_changed().connect([this] { ScheduleThumbnails(); });
  thumbnails_.Changed.connect(
      [this](const std::string& url, const Glib::RefPtr<Gdk::Pixbuf>& thumbnail) {
        // A null thumbnail from the cache is shown as the placeholder.
        ShowThumbnail(url, thumbnail ? thumbnail : placeholder_);
      });
  icons.signal_size_allocate().connect([this](Gtk::Allocation&) { ScheduleThumbnails(); });
}

PictureGrid::~PictureGrid() {
  // The items it describes go before the view does.
  icons.describe = nullptr;
  // Resetting self_ expires the weak pointers held by Reveal's pending idle callback. The two
  // connections are cut, so no idle or map handler reaches a destroyed grid.
  self_.reset();
  wantIdle_.disconnect();
  revealMap_.disconnect();
}

// ---- What is shown --------------------------------------------------------------------------

void PictureGrid::Show(const std::vector<PictureEntry>& entries,
                       const std::vector<std::size_t>& shown, std::string_view pageUrl,
                       std::string_view pageLicence) {
  // The selection is carried over by url, because entry indexes and positions change with the new
  // entries. Selected still maps through the old items_ here.
  std::set<std::string> selected;
  for (std::size_t entry : Selected()) {
    for (const Item& item : items_) {
      if (item.entry == entry) selected.insert(item.url);
    }
  }
  const auto cursor = Cursor();
  // Cursor has already checked the position against items_. The anchor is checked here.
  const std::string cursorUrl = cursor ? items_[*cursor].url : "";
  const std::string anchorUrl = anchor_ && *anchor_ < items_.size() ? items_[*anchor_].url : "";

  // A picture that had no thumbnail may have one now (the engine loaded it since).
  thumbnails_.Restart();
  items_.clear();
  positionOf_.clear();
  anchor_.reset();
  // Filled while detached: the view lays itself out once, not once a row.
  icons.unset_model();
  store_ = Gtk::ListStore::create(columns_);
  for (std::size_t entryIndex : shown) {
    const PictureEntry& entry = entries.at(entryIndex);
    const CensusImage& picture = entry.picture;
    Item item{entryIndex, picture.url, {picture.url}, store_->append(), {}};
    for (const PictureVariant& other : entry.others) item.forms.push_back(other.url);
    Gtk::TreeModel::Row row = *item.row;
    const auto kept = thumbnails_.Find(picture.url);
    // A thumbnail already in the cache shows at once. A missing one, or one kept as null, shows
    // the placeholder until Changed delivers it.
    row[columns_.thumbnail] = kept && *kept ? *kept : placeholder_;
    // With savedAs unset, no picture is marked or described as saved.
    const std::string savedFile = savedAs ? savedAs(entry) : "";
    const std::string name = ShownName(picture);
    row[columns_.caption] = CaptionText(picture);
    row[columns_.name] = savedFile.empty() ? name : kSavedMark + name;
    row[columns_.credit] = CreditText(picture.meta);
    row[columns_.also] = AlsoText(entry);
    row[columns_.tooltip] = TooltipMarkup(entry, pageUrl, pageLicence, savedFile);
    // The plain name is spoken, without kSavedMark. Whether the picture was saved goes into the
    // description instead.
    item.spoken = {name, SpokenDescription(entry, !savedFile.empty())};
    // emplace keeps the first position when two shown entries share a url, so that url's thumbnail
    // and restored cursor reach only the first.
    positionOf_.emplace(picture.url, items_.size());
    items_.push_back(std::move(item));
  }
  icons.set_model(store_);

  // bulk_ keeps the selection-changed handler from counting after every select_path. CountSelected
  // runs once, below.
  bulk_ = true;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (selected.count(items_[i].url) != 0) icons.select_path(PathOf(i));
  }
  bulk_ = false;
  // The cursor and the anchor come back only when their url is still shown. Otherwise the cursor
  // is unset and anchor_ stays empty.
  if (const auto at = positionOf_.find(cursorUrl); at != positionOf_.end()) {
    icons.set_cursor(PathOf(at->second), false);
  }
  if (const auto at = positionOf_.find(anchorUrl); at != positionOf_.end()) anchor_ = at->second;
  CountSelected();
  ScheduleThumbnails();
}

void PictureGrid::Clear() {
  // The cache is emptied first, so the Show that follows finds no thumbnail kept.
  thumbnails_.Clear();
  Show({}, {}, "", "");
}

// The store is a flat list, so a position is the path's single index.
Gtk::TreeModel::Path PictureGrid::PathOf(std::size_t position) const {
  Gtk::TreeModel::Path path;
  path.push_back(static_cast<int>(position));
  return path;
}

std::string PictureGrid::CaptionAt(std::size_t position) const {
  const Gtk::TreeModel::Row row = *items_.at(position).row;
  return Glib::ustring(row[columns_.caption]);
}

std::string PictureGrid::NameAt(std::size_t position) const {
  const Gtk::TreeModel::Row row = *items_.at(position).row;
  return Glib::ustring(row[columns_.name]);
}

std::string PictureGrid::CreditAt(std::size_t position) const {
  const Gtk::TreeModel::Row row = *items_.at(position).row;
  return std::string(Glib::ustring(row[columns_.credit]));
}

std::string PictureGrid::TooltipAt(std::size_t position) const {
  const Gtk::TreeModel::Row row = *items_.at(position).row;
  const Glib::ustring markup = row[columns_.tooltip];
  gchar* text = nullptr;
  // The tooltip column holds Pango markup. Its plain text is returned, or the markup as it stands
  // when it fails to parse.
  if (!pango_parse_markup(markup.c_str(), -1, 0, nullptr, &text, nullptr, nullptr)) return markup;
  std::string shown = text;
  g_free(text);
  return shown;
}

// ---- Selection ------------------------------------------------------------------------------

std::vector<std::size_t> PictureGrid::Selected() const {
  std::vector<std::size_t> positions;
  for (const Gtk::TreeModel::Path& path : icons.get_selected_items()) {
    if (!path.empty() && static_cast<std::size_t>(path[0]) < items_.size()) {
      positions.push_back(static_cast<std::size_t>(path[0]));
    }
  }
  // Paths past items_ are dropped, and sorting the positions gives the entries in shown order.
  std::sort(positions.begin(), positions.end());
  std::vector<std::size_t> entries;
  for (std::size_t position : positions) entries.push_back(items_[position].entry);
  return entries;
}

void PictureGrid::CountSelected() {
  // With nothing shown, the count is 0 whatever the view reports.
  selectedCount_ = items_.empty() ? 0 : icons.get_selected_items().size();
  SelectionChanged.emit();
}

std::optional<std::size_t> PictureGrid::Cursor() const {
  Gtk::TreeModel::Path path;
  Gtk::CellRenderer* cell = nullptr;
  // The view has no cursor until one is set, and a path past items_ also counts as none.
  if (!icons.get_cursor(path, cell) || path.empty()) return std::nullopt;
  const auto position = static_cast<std::size_t>(path[0]);
  if (position >= items_.size()) return std::nullopt;
  return position;
}

void PictureGrid::Flip(std::size_t position) {
  const Gtk::TreeModel::Path path = PathOf(position);
  if (icons.path_is_selected(path)) {
    icons.unselect_path(path);
  } else {
    icons.select_path(path);
  }
}

void PictureGrid::Toggle(std::size_t position) {
  if (position >= items_.size()) return;
  Flip(position);
  // Every toggle moves the anchor, so a later Shift-click ranges from the last picture toggled.
  anchor_ = position;
}

// This only adds to the selection and leaves the anchor alone. For example, from 7 to 3 selects 3
// to 7, and a range past the end stops at the last picture.
void PictureGrid::SelectRange(std::size_t from, std::size_t to) {
  if (items_.empty()) return;
  if (from > to) std::swap(from, to);
  bulk_ = true;
  for (std::size_t i = from; i <= to && i < items_.size(); ++i) icons.select_path(PathOf(i));
  bulk_ = false;
  CountSelected();
}

void PictureGrid::SelectAll() {
  // bulk_ is not set, so the view's own selection-changed signal triggers the count.
  icons.select_all();
}

void PictureGrid::Invert() {
  bulk_ = true;
  // Flips every position in one batch, then counts once.
  for (std::size_t i = 0; i < items_.size(); ++i) Flip(i);
  bulk_ = false;
  CountSelected();
}

void PictureGrid::SelectNone() {
  icons.unselect_all();
}

std::optional<std::size_t> PictureGrid::PositionOf(std::size_t entry) const {
  // A linear scan that returns the first position showing the entry.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].entry == entry) return i;
  }
  return std::nullopt;
}

void PictureGrid::Reveal(std::size_t position) {
  if (position >= items_.size()) return;
  bulk_ = true;
  // The picture becomes the only one selected and the new anchor. Any earlier pending Reveal's map
  // handler is dropped, so only the latest one waits.
  icons.unselect_all();
  icons.select_path(PathOf(position));
  bulk_ = false;
  anchor_ = position;
  CountSelected();
  revealMap_.disconnect();
  if (icons.get_mapped()) {
    SetCursor(position, false);
    return;
  }
  // A view that is not on screen scrolls to nothing it can draw: the cursor and the scroll wait
  // until it shows, and has laid out what it shows.
  revealMap_ = icons.signal_map().connect([this, position] {
    revealMap_.disconnect();
    // Once mapped, the view lays out when idle, so the cursor is set from an idle callback. It
    // holds only a weak pointer and checks that the position is still shown.
    Glib::signal_idle().connect_once([self = std::weak_ptr<PictureGrid*>(self_), position] {
      if (const auto grid = self.lock(); grid && position < (*grid)->items_.size()) {
        (*grid)->SetCursor(position, false);
      }
    });
  });
}

void PictureGrid::Click(std::size_t position, guint modifiers) {
  if (position >= items_.size()) return;
  // GTK's modifier for extending a selection. Without an anchor, such a click toggles like a plain
  // one. For example, with the anchor at 2, a Shift-click on 5 adds 2 to 5, and the anchor stays
  // at 2.
  const guint extend = icons.get_modifier_mask(Gdk::MODIFIER_INTENT_EXTEND_SELECTION);
  if ((modifiers & extend) != 0 && anchor_) {
    const std::size_t anchor = *anchor_;
    SelectRange(anchor, position);
  } else {
    Toggle(position);
  }
  icons.set_cursor(PathOf(position), false);
}

bool PictureGrid::OnButtonPress(GdkEventButton* event) {
  // Focus comes first, so keys go to the grid after any click, even one between pictures.
  icons.grab_focus();
  int x = static_cast<int>(event->x);
  int y = static_cast<int>(event->y);
  // Presses on the pictures come in the view's inner window; one on the view's own window has
  // the view's coordinates already.
  if (event->window != icons.get_window()->gobj()) {
    int originX = 0;
    int originY = 0;
    // Subtracting the bin window's coordinates of the widget's origin turns a point in the bin
    // window into one in the view's own coordinates, where get_cell_rect places cells.
    icons.convert_widget_to_bin_window_coords(0, 0, originX, originY);
    x -= originX;
    y -= originY;
  }
  const std::optional<std::size_t> at = PositionAt(x, y);
  if (!at) return event->button == 1 || event->button == 3;  // no rubber band, no reset
  const std::size_t position = *at;
  const Gtk::TreeModel::Path path = PathOf(position);
  // A double click brings two plain presses before GDK_2BUTTON_PRESS, so the picture is toggled
  // twice, leaving its selection as it was, before it is activated.
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    Click(position, event->state);
  } else if (event->button == 1 && event->type == GDK_2BUTTON_PRESS) {
    Activated.emit(items_[position].entry);
  } else if (event->button == 3 && event->type == GDK_BUTTON_PRESS) {
    // A right click moves the cursor but leaves the selection as it is.
    icons.set_cursor(path, false);
    MenuAsked.emit(items_[position].entry, event);
  }
  return true;
}

bool PictureGrid::HandleKey(guint keyval, guint modifiers) {
  // Only the default modifier mask counts, so Num Lock or Caps Lock do not stop a shortcut. The
  // key is lowered below, so a capital letter still matches.
  const guint mods = modifiers & gtk_accelerator_get_default_mod_mask();
  const auto cursor = Cursor();
  if (mods == GDK_CONTROL_MASK) {
    switch (gdk_keyval_to_lower(keyval)) {
      case GDK_KEY_a:
        SelectAll();
        return true;
      case GDK_KEY_i:
        Invert();
        return true;
      case GDK_KEY_f:
        FilterAsked.emit();
        return true;
      default:
        break;
    }
  }
  const bool space = IsKey(keyval, {GDK_KEY_space, GDK_KEY_KP_Space});
  // Ctrl+Space toggles the cursor's picture. Without a cursor, it only puts one on the first
  // picture.
  if (space && mods == GDK_CONTROL_MASK) {
    if (cursor) {
      Toggle(*cursor);
    } else if (!items_.empty()) {
      SetCursor(0, false);
    }
    return true;
  }
  // With no modifier, Return or Space activates, and Ctrl+Return asks to open. Space without a
  // cursor puts one on the first picture and is taken, while Return without a cursor is left to
  // the window.
  if ((space || IsKey(keyval, {GDK_KEY_Return, GDK_KEY_KP_Enter, GDK_KEY_ISO_Enter})) &&
      (mods == 0 || (!space && mods == GDK_CONTROL_MASK))) {
    if (cursor) {
      (mods == 0 ? Activated : OpenAsked).emit(items_[*cursor].entry);
    } else if (space && !items_.empty()) {
      SetCursor(0, false);
    }
    return cursor.has_value() || space;
  }
  if (keyval == GDK_KEY_Escape && mods == 0) {
    // With nothing selected, Escape is the window's (Stop).
    if (selectedCount_ == 0) return false;
    SelectNone();
    return true;
  }
  // Shift+F10 and Menu are taken even without a cursor, so they never reach the window.
  if ((keyval == GDK_KEY_F10 && mods == GDK_SHIFT_MASK) || (keyval == GDK_KEY_Menu && mods == 0)) {
    if (cursor) MenuAsked.emit(items_[*cursor].entry, nullptr);
    return true;
  }
  // Ctrl, Alt and the like with a move key are left to the window. Shift extends the selection.
  if (mods != 0 && mods != GDK_SHIFT_MASK) return false;
  const std::optional<std::size_t> target = MoveTarget(keyval);
  if (!target) return false;
  SetCursor(*target, mods == GDK_SHIFT_MASK);
  return true;
}

bool PictureGrid::LaidOut() const {
  // An item the view has not placed yet has no size of its own.
  Gdk::Rectangle first;
  // The width of the first cell reaching kItemWidth is the sign that layout has happened.
  return !items_.empty() && icons.get_cell_rect(PathOf(0), first) &&
         first.get_width() >= kItemWidth;
}

std::optional<std::size_t> PictureGrid::PositionAt(int x, int y) const {
  // The view's own hit test reads the rows of its layout, which a press that comes before the
  // layout does not find: the pictures on screen are looked at one by one instead.
  Gtk::TreeModel::Path first;
  Gtk::TreeModel::Path last;
  if (!LaidOut() || !icons.get_visible_range(first, last) || first.empty() || last.empty()) {
    return std::nullopt;
  }
  // Only the visible range is searched, from its first to its last path, with each cell's
  // rectangle tested in turn.
  for (auto i = static_cast<std::size_t>(first[0]);
       i <= static_cast<std::size_t>(last[0]) && i < items_.size(); ++i) {
    Gdk::Rectangle cell;
    if (icons.get_cell_rect(PathOf(i), cell) && x >= cell.get_x() &&
        x < cell.get_x() + cell.get_width() && y >= cell.get_y() &&
        y < cell.get_y() + cell.get_height()) {
      return i;
    }
  }
  return std::nullopt;
}

std::size_t PictureGrid::ColumnCount() const {
  // Before the view has laid its rows out, every picture is in the first.
  if (!LaidOut()) return 1;
  std::size_t columns = 0;
  while (columns < items_.size() && icons.get_item_row(PathOf(columns)) == 0) ++columns;
  return std::max<std::size_t>(columns, 1);
}

std::optional<std::size_t> PictureGrid::MoveTarget(guint keyval) const {
  if (items_.empty()) return std::nullopt;
  const std::size_t last = items_.size() - 1;
  const auto cursor = Cursor();
  const bool moves =
      IsKey(keyval, {GDK_KEY_Left, GDK_KEY_KP_Left, GDK_KEY_Right, GDK_KEY_KP_Right, GDK_KEY_Up,
                     GDK_KEY_KP_Up, GDK_KEY_Down, GDK_KEY_KP_Down, GDK_KEY_Home, GDK_KEY_KP_Home,
                     GDK_KEY_End, GDK_KEY_KP_End, GDK_KEY_Page_Up, GDK_KEY_KP_Page_Up,
                     GDK_KEY_Page_Down, GDK_KEY_KP_Page_Down});
  if (!moves) return std::nullopt;
  if (IsKey(keyval, {GDK_KEY_Home, GDK_KEY_KP_Home})) return std::size_t{0};
  if (IsKey(keyval, {GDK_KEY_End, GDK_KEY_KP_End})) return last;
  // The first move goes to the first picture.
  if (!cursor) return std::size_t{0};
  const std::size_t at = *cursor;
  const std::size_t columns = ColumnCount();
  std::size_t page = columns;
  Gdk::Rectangle cell;
  // A page is the number of whole rows that fit the visible height, times the columns. For
  // example, 600 pixels with cells 200 high and spacing 4 fits 2 rows, which with 4 columns is 8
  // pictures. Without a cell size, a page is one row.
  if (icons.get_cell_rect(PathOf(at), cell) && cell.get_height() > 0) {
    const auto rows = static_cast<std::size_t>(get_vadjustment()->get_page_size()) /
                      static_cast<std::size_t>(cell.get_height() + icons.get_row_spacing());
    page = std::max<std::size_t>(rows, 1) * columns;
  }
  if (IsKey(keyval, {GDK_KEY_Left, GDK_KEY_KP_Left})) return at == 0 ? 0 : at - 1;
  if (IsKey(keyval, {GDK_KEY_Right, GDK_KEY_KP_Right})) return std::min(at + 1, last);
  // Up on the first row stays where it is.
  if (IsKey(keyval, {GDK_KEY_Up, GDK_KEY_KP_Up})) return at >= columns ? at - columns : at;
  if (IsKey(keyval, {GDK_KEY_Down, GDK_KEY_KP_Down})) {
    // From the row above the last, a row down ends on the last picture.
    const bool lastRow = at / columns == last / columns;
    return lastRow ? at : std::min(at + columns, last);
  }
  if (IsKey(keyval, {GDK_KEY_Page_Up, GDK_KEY_KP_Page_Up}))
    return at >= page ? at - page : at % columns;
  // Every key left here is a Page Down key, capped at the last picture.
  return std::min(at + page, last);
}

void PictureGrid::SetCursor(std::size_t position, bool extend) {
  const Gtk::TreeModel::Path path = PathOf(position);
  icons.set_cursor(path, false);
  icons.scroll_to_path(path, false, 0, 0);
  // Extending only adds the target to the selection and never removes one.
  if (extend) icons.select_path(path);
}

// ---- Thumbnails -----------------------------------------------------------------------------

bool PictureGrid::ShowsThumbnail(std::size_t position) const {
  const Gtk::TreeModel::Row row = *items_.at(position).row;
  const Glib::RefPtr<Gdk::Pixbuf> shown = row[columns_.thumbnail];
  // The placeholder is one shared pixbuf, so comparing pointers tells it apart from a real
  // thumbnail.
  return shown && shown != placeholder_;
}

void PictureGrid::ScheduleThumbnails() {
  // At most one idle request waits, so a run of scroll and size events folds into one.
  if (wantIdle_.connected()) return;
  wantIdle_ = Glib::signal_idle().connect([this] {
    WantThumbnails();
    // Returning false runs the idle handler once.
    return false;
  });
}

void PictureGrid::WantThumbnails() {
  std::vector<ThumbnailCache::Wanted> wanted;
  Gtk::TreeModel::Path first;
  Gtk::TreeModel::Path last;
  if (!items_.empty() && icons.get_visible_range(first, last) && !first.empty() && !last.empty()) {
    const auto from = static_cast<std::size_t>(first[0]);
    // to is capped at the last item in case the view reports a path past items_.
    const auto to = std::min(static_cast<std::size_t>(last[0]), items_.size() - 1);
    // What is on screen, then the screen below it.
    const std::size_t after = std::min(to + (to - from) + 1, items_.size() - 1);
    for (std::size_t i = from; i <= after; ++i) {
      wanted.push_back({items_[i].url, items_[i].forms, i <= to});
    }
  }
  // Also called with an empty list when nothing is shown or visible.
  thumbnails_.Want(std::move(wanted));
}

void PictureGrid::ShowThumbnail(const std::string& url,
                                const Glib::RefPtr<Gdk::Pixbuf>& thumbnail) {
  const auto at = positionOf_.find(url);
  // A url that is not shown any more, after a new Show, is ignored.
  if (at == positionOf_.end()) return;
  Gtk::TreeModel::Row row = *items_[at->second].row;
  row[columns_.thumbnail] = thumbnail;
}

}  // namespace velmora
