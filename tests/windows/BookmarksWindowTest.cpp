// The Bookmarks window used as a user uses it, with keys and clicks: the list of title and
// address, a row opened by double click and by Return, a bookmark changed in the fields and in
// place, removed with Delete and the button, and the list following changes made elsewhere.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/WindowSupport.h"
#include "windows/BookmarksWindow.h"

namespace velmora {
namespace {

using testing::PressKey;
using testing::Settle;
using testing::TempFolder;

using List = std::vector<TitledPage>;

}  // namespace

// A bookmark as a failure message shows it.
void PrintTo(const TitledPage& page, std::ostream* out) {
  *out << "[" << page.url << " | " << page.title << "]";
}

namespace {

// Each test starts from three bookmarks in a file of its own temporary folder and a window over
// them, shown and drawn; opened_ collects, in order, each URL the window asks to open.
class BookmarksWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests later build a second Bookmarks on this path to check that a change reached the file,
    // not only the list.
    bookmarks_ = std::make_unique<Bookmarks>(folder_ / "bookmarks.xbel");
    // The third title is empty: a row without a title, which the in-place step later names.
    for (const TitledPage& page : List{{"https://a.example/", "Ay"},
                                       {"https://b.example/", "Bee"},
                                       {"https://c.example/", ""}}) {
      bookmarks_->Add(page.url, page.title);
    }
    window_ = std::make_unique<BookmarksWindow>(
        *bookmarks_, [this](const std::string& url) { opened_.push_back(url); });
    window_->show();
    // ClickRow needs the rows laid out, so the window is mapped and drawn before any test runs.
    testing::Draw(*window_);
  }

  // The rows as the list shows them.
  List Rows() const {
    List rows;
    for (const auto& row : window_->rows->children()) {
      rows.push_back(
          {Glib::ustring(row[window_->columns.url]), Glib::ustring(row[window_->columns.title])});
    }
    return rows;
  }

  // Clicks the middle of row `row`, column `column` (twice: a double click), where the list
  // draws its rows: a window of its own under the column titles.
  void ClickRow(int row, int column, int clicks = 1) {
    // The area is in the coordinates of the list's bin window, which is why the events below go to
    // that window.
    Gdk::Rectangle cell;
    window_->list.get_cell_area(Gtk::TreeModel::Path(std::to_string(row)),
                                *window_->list.get_column(column), cell);
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    // For two clicks this builds press, release, press, release; the insert at index 3 then puts
    // the double-click event between the second press and its release.
    std::vector<GdkEventType> events;
    for (int i = 0; i < clicks; ++i) {
      events.insert(events.end(), {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE});
    }
    // GDK adds a double-click event after the second press.
    if (clicks == 2) events.insert(events.begin() + 3, GDK_2BUTTON_PRESS);
    for (GdkEventType type : events) {
      GdkEvent* event = gdk_event_new(type);
      event->button.window = GDK_WINDOW(g_object_ref(window_->list.get_bin_window()->gobj()));
      event->button.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
      event->button.x = cell.get_x() + cell.get_width() / 2.0;
      event->button.y = cell.get_y() + cell.get_height() / 2.0;
      event->button.button = GDK_BUTTON_PRIMARY;
      // A release carries the primary button's mask, because the button was held until then.
      event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
      gdk_event_set_device(event, pointer);
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    Settle(100);
  }

  // Members are destroyed in reverse order: the window before the store it was given, and the
  // store before the folder that holds its file.
  TempFolder folder_;
  std::unique_ptr<Bookmarks> bookmarks_;
  std::unique_ptr<BookmarksWindow> window_;
  std::vector<std::string> opened_;
};

TEST_F(BookmarksWindowTest, ShowsTheListAndOpensARowByDoubleClickAndReturn) {
  EXPECT_EQ(window_->get_title(), "Bookmarks");
  EXPECT_EQ(Rows(), (List{{"https://a.example/", "Ay"},
                          {"https://b.example/", "Bee"},
                          {"https://c.example/", ""}}));
  // A double click on row 1 opens its URL once and fills both fields from that bookmark.
  ClickRow(1, 1, 2);
  EXPECT_EQ(opened_, std::vector<std::string>{"https://b.example/"});
  EXPECT_EQ(window_->txtTitle.get_text(), "Bee");
  EXPECT_EQ(window_->txtAddress.get_text(), "https://b.example/");
  EXPECT_TRUE(testing::PhotographScreen(*window_, "velmora-bookmarks-window.png"));

  window_->Select(2);
  // PressKey sends to the window, which hands keys to the focused widget, so the list takes the
  // focus first.
  window_->list.grab_focus();
  PressKey(*window_, GDK_KEY_Return, 0);
  Settle(100);
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://b.example/", "https://c.example/"}));
}

TEST_F(BookmarksWindowTest, ChangesInTheFieldsAndInPlaceAreKept) {
  // The steps run in order on one window and store, so each expected list keeps the changes of the
  // earlier steps.
  const struct {
    const char* what;
    std::function<void()> edit;
    List expected;
  } steps[] = {
      {"both fields, then Return",
       [this] {
         ClickRow(0, 0);
         window_->txtTitle.set_text("Ay two");
         window_->txtAddress.set_text("https://a.example/two");
         window_->txtAddress.grab_focus();
         PressKey(*window_, GDK_KEY_Return, 0);
       },
       {{"https://a.example/two", "Ay two"},
        {"https://b.example/", "Bee"},
        {"https://c.example/", ""}}},
      {"an address that is none is not taken",
       [this] {
         ClickRow(1, 0);
         // The expected list is step one's: the change is refused and nothing new is written.
         window_->txtAddress.set_text("not an address");
         window_->cmdChange.clicked();
       },
       {{"https://a.example/two", "Ay two"},
        {"https://b.example/", "Bee"},
        {"https://c.example/", ""}}},
      {"a title typed in place",
       [this] {
         ClickRow(2, 0);
         // F2 starts editing the cell in place; Settle lets the editor appear before the keys are
         // typed.
         PressKey(*window_, GDK_KEY_F2, 0);
         Settle(100);
         // GDK_KEY_S is the capital letter's keyval, so with no modifiers these three keys type
         // "Sea".
         for (guint key : {GDK_KEY_S, GDK_KEY_e, GDK_KEY_a}) PressKey(*window_, key, 0);
         PressKey(*window_, GDK_KEY_Return, 0);
       },
       {{"https://a.example/two", "Ay two"},
        {"https://b.example/", "Bee"},
        {"https://c.example/", "Sea"}}},
  };
  for (const auto& step : steps) {
    step.edit();
    Settle(100);
    EXPECT_EQ(Rows(), step.expected) << step.what;
    EXPECT_EQ(Bookmarks(folder_ / "bookmarks.xbel").List(), step.expected) << step.what;
  }
}

TEST_F(BookmarksWindowTest, DeleteAndTheButtonRemoveAndTheNextRowIsSelected) {
  ClickRow(0, 1);
  // Delete removes the selected first row; the row after it, now at index 0, becomes the selected
  // one.
  PressKey(*window_, GDK_KEY_Delete, 0);
  Settle(100);
  EXPECT_EQ(Rows(), (List{{"https://b.example/", "Bee"}, {"https://c.example/", ""}}));
  EXPECT_EQ(window_->Selected(), std::optional<std::size_t>(0));
  // Each click removes the selected row and selects the next, so two clicks empty the two-row
  // list.
  window_->cmdRemove.clicked();
  window_->cmdRemove.clicked();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Bookmarks(folder_ / "bookmarks.xbel").List().empty());
  EXPECT_FALSE(window_->cmdRemove.get_sensitive()) << "nothing left to remove";
}

TEST_F(BookmarksWindowTest, FollowsChangesMadeElsewhere) {
  ClickRow(1, 0);
  // Changed through the store, not the window: the list follows with no Settle, and the selection
  // stays on the same bookmark.
  bookmarks_->Add("https://d.example/", "Dee");
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(window_->Selected(), std::optional<std::size_t>(1)) << "the same bookmark selected";
  bookmarks_->Remove("https://a.example/");
  // Removing the row above moves the selected bookmark to index 0; the fields still show it.
  EXPECT_EQ(window_->Selected(), std::optional<std::size_t>(0));
  EXPECT_EQ(window_->txtTitle.get_text(), "Bee");
}

}  // namespace
}  // namespace velmora
