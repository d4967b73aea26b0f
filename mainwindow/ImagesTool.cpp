/*
 * Runs the Images tab: a toolbar of choices (address text, least size, types and credit, tracking
 * pixels, sort order, List or Grid view), a count with action buttons, a walk bar, and the grid
 * and picture viewer beneath. It keeps the current page analysis in page_. Choose runs
 * ChoosePictures on its entries with Filter() and Order(), stores the indexes in shown_ and hands
 * them to the grid. Actions work on Chosen(): the grid's selection, or all shown pictures when
 * nothing is selected. The owner calls AddTo once, Place on each layout, FollowTab on tab changes
 * and PageAnalysed for each analysis.
 */
#include "mainwindow/ImagesTool.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <climits>

#include "analysis/PictureList.h"
#include "analysis/SaveNames.h"
#include "analysis/UrlHelpers.h"
#include "common/KeptFiles.h"
#include "common/ReplaceFile.h"
#include "common/SettingsStore.h"
#include "hosted/PictureFacts.h"
#include "hosted/Thumbnail.h"

namespace velmora {

namespace {

namespace keys = setting_keys;

// The size choices: the least width and height they ask for; AtLeast reads the number.
constexpr int kSizeOf[] = {0, 100, 400};
// The value the spin box starts from when "At least…" is first picked.
constexpr double kDefaultAtLeast = 200;

constexpr const char* kSaving =
    "Pictures are being saved; the next save can start when it has ended";

// Row i of cboSort means kOrders[i], so these captions and kOrders must stay in the same order.
constexpr const char* kSortCaptions[] = {"Page order", "Largest first", "File size", "Type",
                                         "Time taken"};

// The toolbar's two rows fit above a pane of the window's first size.
constexpr const char* kToolbarCss =
    ".images-toolbar button { padding: 1px 6px; min-height: 0; }"
    ".images-toolbar entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }";
// Order maps cboSort's row into this array. Row 0, or no row, is page order.
constexpr PictureOrder kOrders[] = {PictureOrder::Page, PictureOrder::Area, PictureOrder::Bytes,
                                    PictureOrder::Type, PictureOrder::Taken};

// Count(1, "picture", "pictures") gives "1 picture"; Count(0, …) gives "0 pictures".
std::string Count(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A picture's bytes on the clipboard: as themselves under their type, and as any picture format
// GTK can write, decoded only when asked for.
struct ClipboardPicture {
  // Held for as long as the clipboard owns the ClipboardPicture, so a paste long after the copy
  // still has the bytes.
  BrowserControl::Bytes bytes;
  std::string type;
};

// The info numbers GTK hands back to GivePicture: kOwnBytes for the picture's own MIME type,
// kConverted for the image targets GTK added.
constexpr guint kOwnBytes = 1;
constexpr guint kConverted = 2;

// GTK calls this each time a paste asks for one of the offered targets.
void GivePicture(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const auto* picture = static_cast<const ClipboardPicture*>(data);
  if (info == kOwnBytes) {
    gsize length = 0;
    const auto* own = static_cast<const guchar*>(picture->bytes->get_data(length));
    // The bytes go out untouched, in 8-bit units, with the length the buffer reports.
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, own,
                           static_cast<gint>(length));
    return;
  }
  // Whole, but never larger than kMaxDecodedPixels.
  if (const Glib::RefPtr<Gdk::Pixbuf> pixbuf = MakeThumbnail(picture->bytes, INT_MAX)) {
    gtk_selection_data_set_pixbuf(selection, pixbuf->gobj());
  }
}

void ForgetPicture(GtkClipboard*, gpointer data) {
  // GTK calls this when the clipboard gives the data up. It frees the ClipboardPicture that
  // CopyImage allocated.
  delete static_cast<ClipboardPicture*>(data);
}

}  // namespace

// page_ starts as the blank analysis, so Choose has a page to read before the first ShowPage.
ImagesTool::ImagesTool(ImagesToolParts parts)
    : grid(*parts.page),
      viewer(*parts.page),
      walkBar(parts.walk),
      parts_(std::move(parts)),
      page_(BlankAnalysis()) {
  BuildToolbar();
  ConnectEvents();
  // The grid asks this for the file a picture was saved as; an empty string means never saved.
  grid.savedAs = [this](const PictureEntry& entry) { return SavedAs(entry); };
}

ImagesTool::~ImagesTool() {
  // A pending idle show from ShowView would otherwise run on a tool that is gone.
  showGrid_.disconnect();
  // The grid outlives the page it shows and may still report while it is taken down.
  grid.SelectionChanged.clear();
  grid.Activated.clear();
  grid.MenuAsked.clear();
  grid.FilterAsked.clear();
  grid.OpenAsked.clear();
  viewer.Closed.clear();
  viewer.OpenAsked.clear();
  walkBar.Changed.clear();
  walkBar.Started.clear();
  // Without this, the grid could still call SavedAs on the destroyed tool.
  grid.savedAs = nullptr;
}

void ImagesTool::BuildToolbar() {
  // The provider is added for the whole screen, so its rules reach every widget with the
  // images-toolbar class, not only this one.
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kToolbarCss);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  txtContains.set_placeholder_text("Address contains\u2026");
  txtContains.set_width_chars(12);
  txtContains.set_tooltip_text("Show the pictures whose address holds this text");
  // Rows 1 and 2 are read through kSizeOf in Filter. The "At least…" row reads spnSize instead.
  for (const char* size : {"All sizes", "\u2265 100 px", "\u2265 400 px", "At least\u2026"}) {
    cboSize.append(size);
  }
  cboSize.set_active(0);
  cboSize.set_tooltip_text("The least width and height of the pictures shown");
  // The range starts at 1, so an "At least" choice always asks for some size.
  spnSize.set_range(1, 100000);
  spnSize.set_increments(10, 100);
  spnSize.set_value(kDefaultAtLeast);
  spnSize.set_width_chars(5);
  spnSize.set_tooltip_text("Least width and height in pixels");
  chkWithCreator.set_label("Creator or licence");
  chkWithCreator.set_tooltip_text(
      "Only the pictures whose own file names their creator or a licence");
  // Check i stands for PictureType i. Filter and ShowTypesLabel read the checks by that same
  // index.
  for (std::size_t i = 0; i < kPictureTypeCount; ++i) {
    chkType[i].set_label(std::string(PictureTypeName(static_cast<PictureType>(i))));
    typesBox_.pack_start(chkType[i], Gtk::PACK_SHRINK);
  }
  // Who made a picture is a choice of which pictures, as its type is; the toolbar's row has no
  // room for another check at the window's first size.
  typesBox_.pack_start(typesRule_, Gtk::PACK_SHRINK);
  typesBox_.pack_start(chkWithCreator, Gtk::PACK_SHRINK);
  typesBox_.set_border_width(6);
  typesBox_.show_all();
  // The type checks live in a popover, so the button's label (ShowTypesLabel) is what the row
  // shows of them.
  typesPopover_.add(typesBox_);
  cmdTypes.set_popover(typesPopover_);
  cmdTypes.set_tooltip_text("The types of picture shown, and whether only credited ones");
  ShowTypesLabel();
  chkHideTracking.set_label("hide 1 \u00d7 1 and tracking pixels");
  for (const char* caption : kSortCaptions) cboSort.append(caption);
  cboSort.set_active(0);
  cboSort.set_tooltip_text(
      "The order of the pictures: as the page shows them, largest first by "
      "pixel area, largest file first, by type, or by the time taken, oldest first");

  // lblCount is an entry styled as a label: no frame, no edits, no focus, and room for 27
  // characters.
  lblCount.set_has_frame(false);
  lblCount.set_editable(false);
  lblCount.set_can_focus(false);
  lblCount.set_width_chars(27);
  lblCount.get_style_context()->add_class("address-label");
  cmdSave.set_label("Save\u2026");
  cmdSave.set_tooltip_text("Save the selected pictures (all shown when none is selected)");
  cmdCopyAddresses.set_label("Copy Addresses");
  cmdCopyAddresses.set_tooltip_text("Copy their addresses, one a line");
  cmdExport.set_label("Export List\u2026");
  cmdExport.set_tooltip_text("Write their list as JSON, or CSV for a file name ending in .csv");
  cmdOpen.set_label("Open in Browser Tab");
  optList.set_label("List");
  optGrid.set_label("Grid");
  // One group makes the two options exclusive. set_mode(false) draws them as toggle buttons, and
  // "linked" joins them.
  optGrid.join_group(optList);
  for (Gtk::RadioButton* option : {&optList, &optGrid}) {
    option->set_mode(false);
    views_.pack_start(*option, Gtk::PACK_SHRINK);
  }
  views_.get_style_context()->add_class("linked");
  optList.set_tooltip_text("The page of the pictures, as the page shows them");
  optGrid.set_tooltip_text("The pictures as thumbnails, to choose from");

  choose_.pack_start(txtContains, Gtk::PACK_SHRINK);
  choose_.pack_start(cboSize, Gtk::PACK_SHRINK);
  choose_.pack_start(spnSize, Gtk::PACK_SHRINK);
  choose_.pack_start(cmdTypes, Gtk::PACK_SHRINK);
  choose_.pack_start(chkHideTracking, Gtk::PACK_SHRINK);
  choose_.pack_end(cboSort, Gtk::PACK_SHRINK);
  // The views go with the other choices of what is shown: the row below is the count's, which
  // takes what its buttons leave, so that "1200 pictures · 1200 shown · 1200 selected" shows
  // whole at the window's first size.
  choose_.pack_end(views_, Gtk::PACK_SHRINK);
  act_.pack_start(lblCount, Gtk::PACK_EXPAND_WIDGET);
  for (Gtk::Button* button : {&cmdSave, &cmdCopyAddresses, &cmdExport, &cmdOpen}) {
    act_.pack_start(*button, Gtk::PACK_SHRINK);
  }
  toolbar.pack_start(choose_, Gtk::PACK_SHRINK);
  toolbar.pack_start(act_, Gtk::PACK_SHRINK);
  toolbar.pack_start(walkBar.row, Gtk::PACK_SHRINK);
  toolbar.set_border_width(2);
  toolbar.get_style_context()->add_class("images-toolbar");
  toolbar.show_all();
  // no_show_all keeps a later show_all from showing these. The size handler shows spnSize, and
  // FollowTab and ShowView show the toolbar, grid and viewer.
  spnSize.hide();
  spnSize.set_no_show_all(true);
  toolbar.set_no_show_all(true);
  toolbar.hide();
  grid.set_no_show_all(true);
  grid.hide();
  viewer.set_no_show_all(true);
  viewer.hide();

  // Caption i goes to contextItems_[i]. ConnectEvents wires the items by the same indexes, and
  // ShowContextMenu greys out item 4 (Copy Image).
  const char* captions[] = {"Save\u2026",          "Copy Address", "Export List\u2026",
                            "Open in Browser Tab", "Copy Image",   "Show in Source Code",
                            "View Picture"};
  for (std::size_t i = 0; i < contextItems_.size(); ++i) {
    contextItems_[i].set_label(captions[i]);
    contextMenu_.append(contextItems_[i]);
  }
  contextMenu_.show_all();
  contextMenu_.attach_to_widget(grid.icons);
  // With nothing shown yet, this also leaves the action buttons insensitive.
  ShowCount();
}

void ImagesTool::ConnectEvents() {
  // Each choice changed by the user calls Choose(true), which also switches a List view to Grid.
  txtContains.signal_search_changed().connect([this] { Choose(true); });
  cboSize.signal_changed().connect([this] {
    // The spin box only shows while the "At least…" row is active.
    spnSize.set_visible(cboSize.get_active_row_number() == static_cast<int>(SizeChoice::AtLeast));
    Choose(true);
  });
  spnSize.signal_value_changed().connect([this] { Choose(true); });
  for (Gtk::CheckButton& type : chkType) {
    type.signal_toggled().connect([this] {
      ShowTypesLabel();
      Choose(true);
    });
  }
  chkHideTracking.signal_toggled().connect([this] { Choose(true); });
  chkWithCreator.signal_toggled().connect([this] {
    ShowTypesLabel();
    Choose(true);
  });
  cboSort.signal_changed().connect([this] { Choose(true); });
  optGrid.signal_toggled().connect([this] {
    // SetView sets the radio itself under settingView_. Without this guard, that toggle would call
    // SetView again.
    if (!settingView_) SetView(optGrid.get_active() ? View::Grid : View::List);
  });
  cmdSave.signal_clicked().connect([this] { Save(Chosen()); });
  cmdCopyAddresses.signal_clicked().connect([this] { CopyAddresses(Chosen()); });
  cmdExport.signal_clicked().connect([this] { ExportList(Chosen()); });
  cmdOpen.signal_clicked().connect([this] { OpenInBrowser(Chosen()); });

  // Choose(false) keeps the current view while a walk moves from page to page.
  walkBar.Changed.connect([this] {
    Choose(false);
    // Shown again: a grid whose pictures were replaced while it stood on screen, page after page,
    // stayed blank until it was mapped again.
    if (grid.get_visible()) {
      grid.hide();
      grid.show();
    }
  });
  walkBar.Started.connect([this] { SetView(View::Grid); });
  grid.SelectionChanged.connect([this] { ShowCount(); });
  grid.Activated.connect([this](std::size_t entry) { ViewPicture(entry); });
  grid.OpenAsked.connect([this](std::size_t entry) { OpenInBrowser({entry}); });
  viewer.Closed.connect([this](std::size_t entry) { CloseViewer(entry); });
  viewer.OpenAsked.connect([this](std::size_t entry) { OpenInBrowser({entry}); });
  grid.MenuAsked.connect(
      [this](std::size_t entry, GdkEventButton* click) { ShowContextMenu(entry, click); });
  grid.FilterAsked.connect([this] { txtContains.grab_focus(); });
  // Each item acts on contextEntry_, which ShowContextMenu sets just before the menu pops up.
  contextItems_[0].signal_activate().connect([this] { Save({contextEntry_}); });
  contextItems_[1].signal_activate().connect([this] { CopyAddresses({contextEntry_}); });
  contextItems_[2].signal_activate().connect([this] { ExportList({contextEntry_}); });
  contextItems_[3].signal_activate().connect([this] { OpenInBrowser({contextEntry_}); });
  contextItems_[4].signal_activate().connect([this] { CopyImage(contextEntry_); });
  contextItems_[5].signal_activate().connect([this] { ShowInSource(contextEntry_); });
  contextItems_[6].signal_activate().connect([this] { ViewPicture(contextEntry_); });
  // The tool's window goes with the main window.
  if (parts_.window != nullptr) {
    // The save dialog hides with the main window, so it is not left on screen alone.
    parts_.window->signal_hide().connect([this] {
      if (saveDialog_) saveDialog_->hide();
    });
  }
}

// ---- Where it stands --------------------------------------------------------------------------

void ImagesTool::AddTo(Gtk::Layout& layout) {
  // Once the toolbar has a parent, later calls return, so the widgets are put into the layout only
  // once.
  if (toolbar.get_parent() != nullptr) return;
  layout.put(toolbar, 0, 0);
  layout.put(grid, 0, 0);
  layout.put(viewer, 0, 0);
}

// top and height are updated for the caller. The toolbar takes its natural height, capped at the
// space given, and the grid and viewer share what is left at the same spot. For example, top 40,
// height 300 and natural height 52 put the grid at 92 with 248.
void ImagesTool::Place(Gtk::Layout& layout, int left, int& top, int width, int& height) {
  if (toolbar.get_visible()) {
    int minimum = 0;
    int natural = 0;
    toolbar.get_preferred_height(minimum, natural);
    const int barHeight = std::min(natural, height);
    layout.move(toolbar, left, top);
    toolbar.set_size_request(width, barHeight);
    top += barHeight;
    height -= barHeight;
  }
  layout.move(grid, left, top);
  // The clamp keeps a negative height from the caller out of the size request.
  grid.set_size_request(width, std::max(height, 0));
  layout.move(viewer, left, top);
  viewer.set_size_request(width, std::max(height, 0));
}

void ImagesTool::FollowTab(int index) {
  // Only tab index 2 is the Images tab.
  imagesTab_ = index == 2;
  toolbar.set_visible(imagesTab_);
  ShowView(true);
}

void ImagesTool::SetView(View view) {
  view_ = view;
  settingView_ = true;
  (view == View::Grid ? optGrid : optList).set_active(true);
  settingView_ = false;
  // The List view ends the viewing.
  if (view == View::List && viewing_) {
    viewing_ = false;
    viewer.Stop();
  }
  if (imagesTab_) {
    ShowView(false);
    // Focus goes to the viewer's area while a picture is viewed, else to the grid's icons, so the
    // keyboard reaches what shows.
    if (view == View::Grid)
      (viewing_ ? static_cast<Gtk::Widget&>(viewer.area) : grid.icons).grab_focus();
  }
}

void ImagesTool::ShowView(bool tabChanged) {
  // The grid or viewer shows only on the Images tab in Grid view.
  const bool showGrid = imagesTab_ && view_ == View::Grid;
  // In Grid view the grid (or the viewer in its place) stands where the Images pane would: no
  // pane shows.
  if (imagesTab_) parts_.gallery->SetVisible(!showGrid);
  // A pending idle show from an earlier call is dropped, so only the latest state is applied.
  showGrid_.disconnect();
  const Gtk::Widget& shown = viewing_ ? static_cast<Gtk::Widget&>(viewer) : grid;
  // The show is immediate unless the tab has just changed and the widget to show is still hidden.
  if (!showGrid || !tabChanged || shown.get_visible()) {
    grid.set_visible(showGrid && !viewing_);
    viewer.set_visible(showGrid && viewing_);
    return;
  }
  // Once the tab has changed: a grid shown in the same turn as the window changes its panes
  // was drawn blank.
  showGrid_ = Glib::signal_idle().connect([this] {
    grid.set_visible(imagesTab_ && view_ == View::Grid && !viewing_);
    viewer.set_visible(imagesTab_ && view_ == View::Grid && viewing_);
    return false;
  });
}

// ---- The page's pictures --------------------------------------------------------------------

void ImagesTool::ShowPage(SharedAnalysis page) {
  // A new page: its pictures show in the grid.
  if (viewing_) {
    viewing_ = false;
    viewer.Stop();
    viewer.hide();
  }
  // The grid is emptied before the new page's pictures fill it.
  grid.Clear();
  walkBar.ShowPage(page);
  Update(std::move(page));
  // When the user's choices filter or reorder the pictures, Grid opens so the chosen set shows.
  // Otherwise List shows the page as it is.
  const bool choosing = !Filter().ChoosesAll() || Order() != PictureOrder::Page;
  SetView(choosing ? View::Grid : View::List);
}

void ImagesTool::Update(SharedAnalysis page) {
  // A null page keeps page_; the pictures are only chosen again.
  if (page) page_ = std::move(page);
  Choose(false);
}

void ImagesTool::PageAnalysed(SharedAnalysis page) {
  // The same snapshot means a later analysis of the shown page: the view and grid stay, with the
  // pictures refreshed. A new page, or null, goes through ShowPage, which resets the view.
  if (page && page->snapshot == page_->snapshot) {
    Update(std::move(page));
  } else {
    ShowPage(std::move(page));
  }
}

PictureFilter ImagesTool::Filter() const {
  PictureFilter filter;
  // Row 2 gives a least width and height of 400. Row 0, or no active row (-1), leaves both at 0.
  const int size = cboSize.get_active_row_number();
  if (size == static_cast<int>(SizeChoice::AtLeast)) {
    filter.minWidth = filter.minHeight = spnSize.get_value_as_int();
  } else if (size > 0 && size < static_cast<int>(std::size(kSizeOf))) {
    filter.minWidth = filter.minHeight = kSizeOf[size];
  }
  for (std::size_t i = 0; i < kPictureTypeCount; ++i) filter.types[i] = chkType[i].get_active();
  filter.contains = txtContains.get_text();
  filter.hideTracking = chkHideTracking.get_active();
  filter.withCreator = chkWithCreator.get_active();
  return filter;
}

PictureOrder ImagesTool::Order() const {
  const int sort = cboSort.get_active_row_number();
  return sort > 0 && sort < static_cast<int>(std::size(kOrders)) ? kOrders[sort]
                                                                 : PictureOrder::Page;
}

void ImagesTool::Choose(bool byUser) {
  // holdChoice_ is set while ClearFilter resets several controls, each of whose handlers would
  // otherwise call Choose.
  if (holdChoice_) return;
  // shown_ holds indexes into Entries(), in the chosen order.
  shown_ = ChoosePictures(Entries(), Filter(), Order());
  grid.Show(Entries(), shown_, page_->snapshot->locationUrl, page_->licence);
  if (viewing_) ViewerFollows(byUser);
  // A change made by the user in List view opens Grid, so its effect can be seen.
  if (byUser && view_ != View::Grid) SetView(View::Grid);
  ShowCount();
}

std::vector<std::size_t> ImagesTool::Chosen() const {
  // Actions use the selection when there is one, else every shown picture.
  std::vector<std::size_t> selected = grid.Selected();
  return selected.empty() ? shown_ : selected;
}

void ImagesTool::ShowCount() {
  // This reads, for example, "12 pictures · 5 shown · 2 selected".
  lblCount.set_text(Count(Entries().size(), "picture", "pictures") + " \u00b7 " +
                    std::to_string(shown_.size()) + " shown \u00b7 " +
                    std::to_string(grid.SelectedCount()) + " selected");
  // The buttons are insensitive whenever nothing is shown.
  const bool any = !shown_.empty();
  for (Gtk::Button* button : {&cmdSave, &cmdCopyAddresses, &cmdExport, &cmdOpen}) {
    button->set_sensitive(any);
  }
}

// With two types named A and B checked and the credit check on, the label is "A, B, credited ▾".
// With no type checked it starts "All types".
void ImagesTool::ShowTypesLabel() {
  std::string label;
  for (std::size_t i = 0; i < kPictureTypeCount; ++i) {
    if (!chkType[i].get_active()) continue;
    label +=
        (label.empty() ? "" : ", ") + std::string(PictureTypeName(static_cast<PictureType>(i)));
  }
  if (label.empty()) label = "All types";
  if (chkWithCreator.get_active()) label += ", credited";
  cmdTypes.set_label(label + " \u25be");
}

void ImagesTool::ClearFilter() {
  holdChoice_ = true;
  txtContains.set_text("");
  cboSize.set_active(0);
  for (Gtk::CheckButton& type : chkType) type.set_active(false);
  chkHideTracking.set_active(false);
  chkWithCreator.set_active(false);
  holdChoice_ = false;
  // A single Choose(false) after all the resets keeps the current view.
  Choose(false);
}

void ImagesTool::ShowContextMenu(std::size_t entry, GdkEventButton* click) {
  // An entry index past the page's pictures is ignored.
  if (entry >= Entries().size()) return;
  contextEntry_ = entry;
  const CensusImage& picture = Entries()[entry].picture;
  // Only bytes at hand go on the clipboard: a picture the page did not load is not fetched.
  contextItems_[4].set_sensitive(picture.loaded || picture.url.rfind("data:", 0) == 0);
  contextMenu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(click));
}

// ---- Actions ----------------------------------------------------------------------------------

std::vector<const CensusImage*> ImagesTool::PicturesOf(
    const std::vector<std::size_t>& which) const {
  std::vector<const CensusImage*> pictures;
  for (std::size_t entry : which) {
    // Indexes past the current page's entries are skipped, so stale indexes are dropped.
    if (entry < Entries().size()) pictures.push_back(&Entries()[entry].picture);
  }
  return pictures;
}

std::string ImagesTool::SavedAs(const PictureEntry& entry) {
  // Opened when the first picture is shown, once: a damaged list is said then.
  if (!saved_) {
    // Opened once for the tool's life, so any note about the list is reported once.
    saved_.emplace(SavedPictures::OpenForUser());
    if (!saved_->Note().empty()) Report(saved_->Note());
  }
  const std::optional<SavedPicture> found =
      saved_->Find(ComparableAddress(entry.picture.url), entry.picture.contentHash);
  return found ? found->file.string() : "";
}

void ImagesTool::Report(const std::string& text) const {
  // Without a report callback, messages are dropped.
  if (parts_.report) parts_.report(text);
}

void ImagesTool::Save(const std::vector<std::size_t>& which) {
  const std::vector<const CensusImage*> pictures = PicturesOf(which);
  if (pictures.empty()) {
    Report("No pictures to save");
    return;
  }
  // Only one save may run. A running one is brought to the front and the user is told.
  if (*parts_.saving && (*parts_.saving)->Running()) {
    (*parts_.saving)->present();
    Report(kSaving);
    return;
  }
  SavePicturesDialog::Choices start;
  // The last save's choices are proposed again. Unset ones fall back to the download folder, a
  // folder per page, the default name pattern and no saving again.
  if (parts_.settings != nullptr) {
    start.folder =
        parts_.settings->GetSetting(keys::kImagesSaveFolder, parts_.downloadFolder.string());
    start.folderPerPage = parts_.settings->GetSetting(keys::kImagesFolderPerPage, "1") == "1";
    start.pattern = parts_.settings->GetSetting(keys::kImagesNamePattern, NamePattern::kDefault);
    start.again = parts_.settings->GetSetting(keys::kImagesSaveAgain, "0") == "1";
  } else {
    start.folder = parts_.downloadFolder;
  }
  // The dialog gets copies of the entries, so its list stays as it was even when the page changes.
  std::vector<PictureEntry> copies;
  for (std::size_t entry : which) {
    if (entry < Entries().size()) copies.push_back(Entries()[entry]);
  }
  // Assigning here destroys any earlier dialog.
  saveDialog_ = std::make_unique<SavePicturesDialog>(
      *parts_.dialog, std::move(copies), page_->snapshot->locationUrl, page_->title, start,
      [this](const std::filesystem::path& folder, std::vector<SaveImagesWindow::Picture> chosen,
             const SavePicturesDialog::Choices& choices) {
        // The choices are stored, so the next save proposes them.
        if (parts_.settings != nullptr) {
          parts_.settings->SaveSetting(keys::kImagesSaveFolder, choices.folder.string());
          parts_.settings->SaveSetting(keys::kImagesFolderPerPage,
                                       choices.folderPerPage ? "1" : "0");
          parts_.settings->SaveSetting(keys::kImagesNamePattern, choices.pattern);
          parts_.settings->SaveSetting(keys::kImagesSaveAgain, choices.again ? "1" : "0");
        }
        // A save may have started while this dialog was open; the user is told.
        if (*parts_.saving && (*parts_.saving)->Running()) {
          Report(kSaving);
        }
        SaveImagesWindow::ShowIn(
            *parts_.saving,
            [&] {
              return std::make_unique<SaveImagesWindow>(
                  *parts_.page, std::move(chosen), folder,
                  [this](const std::string& summary) {
                    // The callback reports the save's summary, then chooses again so the grid
                    // marks what was saved.
                    Report(summary);
                    // What was saved now shows its mark.
                    Choose(false);
                  },
                  choices.again);
            },
            parts_.dress);
      });
  // The dialog is dressed before it shows, so it stays above the main window and wears the skin.
  if (parts_.dress) parts_.dress(*saveDialog_);
  saveDialog_->show();
}

void ImagesTool::CopyAddresses(const std::vector<std::size_t>& which) {
  std::string lines;
  const std::vector<const CensusImage*> pictures = PicturesOf(which);
  // One address per line, each ending in a newline.
  for (const CensusImage* picture : pictures) lines += picture->url + "\n";
  // With no pictures, the clipboard is left as it was.
  if (pictures.empty()) return;
  Gtk::Clipboard::get()->set_text(lines);
  Report("Copied " + Count(pictures.size(), "address", "addresses"));
}

void ImagesTool::ExportList(const std::vector<std::size_t>& which) {
  const std::vector<const CensusImage*> pictures = PicturesOf(which);
  if (pictures.empty()) return;
  // The proposal is in the download folder, named from SafeFileName of the page title with
  // "Pictures" given as its fallback.
  const std::filesystem::path proposed =
      parts_.downloadFolder / (SafeFileName(page_->title, "Pictures") + " pictures.json");
  const std::optional<std::filesystem::path> file =
      parts_.dialog->ShowSaveFile(*parts_.window, "Export List", proposed);
  if (!file) return;
  // The extension is lower-cased, so ".CSV" also writes CSV. Any other extension, or none, writes
  // JSON.
  std::string extension = file->extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  const std::string text = extension == ".csv"
                               ? PictureListCsv(pictures)
                               : PictureListJson(page_->snapshot->locationUrl, pictures);
  // On a write error, the user is told the file and the reason, and nothing is reported as listed.
  if (const std::error_code error = ReplaceFile(*file, text, true)) {
    Report("Could not write " + file->string() + ": " + error.message());
    return;
  }
  Report("Listed " + Count(pictures.size(), "picture", "pictures") + " in " + file->string());
}

void ImagesTool::OpenInBrowser(const std::vector<std::size_t>& which) {
  const std::vector<const CensusImage*> pictures = PicturesOf(which);
  // One Browser tab: the first of them.
  if (!pictures.empty()) parts_.open(pictures.front()->url);
}

void ImagesTool::ShowInSource(std::size_t entry) {
  // The listener receives a copy of the entry, valid after the page changes.
  if (entry < Entries().size()) ShowInSourceAsked.emit(Entries()[entry]);
}

void ImagesTool::CopyImage(std::size_t entry) {
  if (entry >= Entries().size()) return;
  const CensusImage& picture = Entries()[entry].picture;
  // The MIME type is captured by value, so put does not read the entry again when the bytes
  // arrive.
  const auto put = [this, type = picture.type](const BrowserControl::Bytes& bytes) {
    if (!bytes) {
      Report("The picture's bytes are no longer at hand; reload the page to copy it");
      return;
    }
    // The clipboard owns held once it takes it, and ForgetPicture frees it. An empty type is
    // offered as image/png.
    auto* held = new ClipboardPicture{bytes, type.empty() ? "image/png" : type};
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    // The picture's own type comes first as kOwnBytes, then every writable image type GTK knows as
    // kConverted.
    gtk_target_list_add(list, gdk_atom_intern(held->type.c_str(), FALSE), 0, kOwnBytes);
    gtk_target_list_add_image_targets(list, kConverted, TRUE);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), GivePicture,
                                     ForgetPicture, held)) {
      // When the clipboard does not take the data, held is freed here instead.
      delete held;
    }
    // The target table and list are only needed for the call, so both are freed.
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
    Report("Copied the picture");
  };
  // A data: address is decoded here. Any other address asks the page for the bytes it still holds.
  if (std::optional<DataUri> data = DecodeDataUri(picture.url)) {
    put(TakeBytes(std::move(data->bytes)));
  } else {
    parts_.page->HeldBytes(picture.url, put);
  }
}

}  // namespace velmora
