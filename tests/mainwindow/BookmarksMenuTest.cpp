// The Bookmarks menu on a menu bar, clicked as a user clicks it: its items after each change of
// the shared list (made by this menu's store or by another window's), a bookmark opening its
// address, and Ctrl+D in a main window bookmarking its page and saying so in the status bar.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/accellabel.h>
#include <gtkmm/menubar.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/modIdentity.h"
#include "mainwindow/BookmarksMenu.h"
#include "mainwindow/Form1.h"
#include "support/FakeBrowserControl.h"
#include "support/TempFolder.h"
#include "support/WindowSupport.h"

namespace velmora {
namespace {

using testing::Await;
using testing::FakeBrowserControl;
using testing::PressKey;
using testing::Settle;
using testing::TempFolder;

// The captions of a menu's items, "-" for a separator.
std::vector<std::string> Captions(Gtk::Menu& menu) {
  std::vector<std::string> captions;
  for (Gtk::Widget* child : menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (item == nullptr || dynamic_cast<Gtk::SeparatorMenuItem*>(child) != nullptr) {
      captions.push_back("-");
    } else {
      captions.push_back(item->get_label());
    }
  }
  return captions;
}

// A menu item takes the pointer in a window of its own.
void Click(Gtk::MenuItem& item, bool pointAtFirst) {
  GdkWindow* own = nullptr;
  GList* children = gdk_window_get_children(item.get_window()->gobj());
  for (GList* child = children; child != nullptr; child = child->next) {
    gpointer widget = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &widget);
    if (widget == item.gobj()) own = GDK_WINDOW(child->data);
  }
  g_list_free(children);
  ASSERT_NE(own, nullptr);
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  // The clicks have the time of the clock, as the X server gives them.
  const auto now = static_cast<guint32>(g_get_monotonic_time() / 1000);
  std::vector<GdkEventType> events{GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE};
  if (pointAtFirst) events.insert(events.begin(), {GDK_ENTER_NOTIFY, GDK_MOTION_NOTIFY});
  for (GdkEventType type : events) {
    GdkEvent* event = gdk_event_new(type);
    event->any.window = GDK_WINDOW(g_object_ref(own));
    if (type == GDK_ENTER_NOTIFY) {
      event->crossing.x = event->crossing.y = 5;
      event->crossing.mode = GDK_CROSSING_NORMAL;
      event->crossing.detail = GDK_NOTIFY_ANCESTOR;
      event->crossing.time = now;
    } else if (type == GDK_MOTION_NOTIFY) {
      event->motion.x = event->motion.y = 5;
      event->motion.time = now;
    } else {
      event->button.x = event->button.y = 5;
      event->button.button = GDK_BUTTON_PRIMARY;
      event->button.time = now;
      event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    }
    gdk_event_set_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  Settle(100);
}

// Opens `menu` with a click on its title in the bar, then points at `item` and clicks it.
void Choose(BookmarksMenu& menu, Gtk::MenuItem& item) {
  Click(menu, false);
  ASSERT_TRUE(Await([&menu] { return menu.menu.get_mapped(); })) << "the menu opens";
  // A release within half a second of the opening click is taken as that click's own.
  Settle(700);
  Click(item, true);
}

class BookmarksMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bookmarks_ = std::make_unique<Bookmarks>(folder_ / "bookmarks.xbel");
    menu_ = std::make_unique<BookmarksMenu>(
        *bookmarks_,
        BookmarksMenuActions{[this](const std::string& url) { opened_.push_back(url); },
                             [this] { ++bookmarkThisPage_; }, [this] { ++edit_; }});
    bar_.append(*menu_);
    window_.add(bar_);
    window_.set_default_size(400, 300);
    window_.show_all();
    testing::Draw(window_);
  }

  // Opens the menu from the keyboard (F10), as the menu bar's first menu.
  void Open() {
    PressKey(window_, GDK_KEY_F10, 0);
    ASSERT_TRUE(Await([this] { return menu_->menu.get_mapped(); })) << "the menu opens";
    Settle(100);
  }

  void Choose(Gtk::MenuItem& item) { velmora::Choose(*menu_, item); }

  TempFolder folder_;
  std::unique_ptr<Bookmarks> bookmarks_;
  std::unique_ptr<BookmarksMenu> menu_;
  Gtk::Window window_;
  Gtk::MenuBar bar_;
  std::vector<std::string> opened_;
  int bookmarkThisPage_ = 0;
  int edit_ = 0;
};

TEST_F(BookmarksMenuTest, ItemsFollowTheListAndABookmarkOpensItsAddress) {
  Bookmarks otherWindow(folder_ / "bookmarks.xbel");
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> captions;
  } steps[] = {
      {"no bookmarks", [] {}, {"Bookmark This Page", "Edit Bookmarks\u2026", "-"}},
      {"two added",
       [&] {
         bookmarks_->Add("https://a.example/", "Ay");
         bookmarks_->Add("https://b.example/_x_", "");
       },
       {"Bookmark This Page", "Edit Bookmarks\u2026", "-", "Ay", "https://b.example/_x_"}},
      {"one edited, one removed",
       [&] {
         bookmarks_->Edit("https://b.example/_x_", {"https://b.example/", "Bee"});
         bookmarks_->Remove("https://a.example/");
       },
       {"Bookmark This Page", "Edit Bookmarks\u2026", "-", "Bee"}},
      {"added by another process, seen as the menu opens",
       [&] {
         otherWindow.Add("https://c.example/", "Sea");
         Open();
         PressKey(window_, GDK_KEY_Escape, 0);
         Settle(100);
       },
       {"Bookmark This Page", "Edit Bookmarks\u2026", "-", "Bee", "Sea"}},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(Captions(menu_->menu), step.captions) << step.what;
  }
  ASSERT_EQ(menu_->bookmarkItems().size(), 2u);
  EXPECT_EQ(menu_->bookmarkItems()[1]->get_tooltip_text(), "https://c.example/");

  Choose(*menu_->bookmarkItems()[1]);
  EXPECT_EQ(opened_, std::vector<std::string>{"https://c.example/"});
  Choose(menu_->mnuBookmarkThisPage);
  EXPECT_EQ(bookmarkThisPage_, 1);
  Choose(menu_->mnuEditBookmarks);
  EXPECT_EQ(edit_, 1);
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(BookmarksMenuTest, BookmarkThisPageShowsItsKey) {
  auto* label = dynamic_cast<Gtk::AccelLabel*>(menu_->mnuBookmarkThisPage.get_child());
  ASSERT_NE(label, nullptr);
  guint key = 0;
  Gdk::ModifierType mods{};
  label->get_accel(key, mods);
  EXPECT_EQ(key, static_cast<guint>(GDK_KEY_d));
  EXPECT_EQ(mods, Gdk::CONTROL_MASK);
}

// In a main window, as the program puts it there: after the window's own menus, a bookmark
// chosen opens in the Browser pane, and Bookmark This Page adds the page shown.
TEST(BookmarksMenuInMainWindow, ComesAfterTheWindowsMenusAndOpensInTheBrowserPane) {
  LoadIdentity();
  TempFolder folder;
  Bookmarks bookmarks(folder / "bookmarks.xbel");
  for (const TitledPage& page :
       std::vector<TitledPage>{{"https://harbour.example/", "Harbour pictures"},
                               {"https://tarnwick.example/gallery/", "Tarnwick gallery"},
                               {"file:///home/ann/notes.html", ""}}) {
    bookmarks.Add(page.url, page.title);
  }
  Form1Parts parts;
  for (auto& pane : parts.panes) pane = std::make_unique<FakeBrowserControl>();
  parts.workFiles = WorkFiles(folder.path());
  auto* pane0 = static_cast<FakeBrowserControl*>(parts.panes[0].get());
  Form1 form(std::move(parts));
  int edits = 0;
  BookmarksMenu menu(bookmarks, {[&form](const std::string& url) { form.wb(0).Navigate(url); },
                                 [&] { BookmarkPage(form, bookmarks); }, [&edits] { ++edits; }});
  form.menuBar.append(menu);
  form.Form_Load();
  form.show();
  testing::Draw(form);

  std::vector<std::string> titles;
  for (Gtk::Widget* child : form.menuBar.get_children()) {
    titles.push_back(static_cast<Gtk::MenuItem*>(child)->get_label());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Go", "View", "Tools", "Help", "About",
                                              "Bookmarks"}));

  Click(menu, false);
  ASSERT_TRUE(Await([&menu] { return menu.menu.get_mapped(); }));
  Settle(300);
  EXPECT_TRUE(testing::PhotographScreen(form, "velmora-bookmarks-menu.png"));
  PressKey(form, GDK_KEY_Escape, 0);
  ASSERT_TRUE(Await([&menu] { return !menu.menu.get_mapped(); })) << "the menu closes";

  Choose(menu, *menu.bookmarkItems()[1]);
  EXPECT_EQ(pane0->navigations.back(), "https://tarnwick.example/gallery/");
  pane0->FinishLoad(
      {"https://lighthouse.example/", "Lighthouse", "<p>light</p>", "https://lighthouse.example/"});
  Choose(menu, menu.mnuBookmarkThisPage);
  EXPECT_EQ(form.sb1.PanelText(1), "Bookmarked: Lighthouse");
  ASSERT_EQ(menu.bookmarkItems().size(), 4u);
  EXPECT_EQ(menu.bookmarkItems()[3]->get_label(), "Lighthouse");
  Choose(menu, menu.mnuEditBookmarks);
  EXPECT_EQ(edits, 1);
}

TEST(BookmarkPage, SaysWhatWasBookmarkedInTheStatusBar) {
  LoadIdentity();
  TempFolder folder;
  Bookmarks bookmarks(folder / "bookmarks.xbel");
  const struct {
    const char* what;
    std::string url, title;
    bool added;
    std::string said;
  } cases[] = {
      {"a titled page", "https://a.example/", "Harbour pictures", true,
       "Bookmarked: Harbour pictures"},
      {"the same page, retitled", "https://a.example/", "Harbour", true, "Bookmarked: Harbour"},
      {"an untitled page", "https://b.example/x.png", "", true,
       "Bookmarked: https://b.example/x.png"},
      {"no page yet", "", "", false, "There is no page to bookmark."},
  };
  for (const auto& c : cases) {
    Form1Parts parts;
    for (auto& pane : parts.panes) pane = std::make_unique<FakeBrowserControl>();
    parts.workFiles = WorkFiles(folder.path());
    auto* pane0 = static_cast<FakeBrowserControl*>(parts.panes[0].get());
    Form1 form(std::move(parts));
    if (!c.url.empty()) pane0->FinishLoad({c.url, c.title, "<p>page</p>", c.url});
    EXPECT_EQ(BookmarkPage(form, bookmarks), c.added) << c.what;
    EXPECT_EQ(form.sb1.PanelText(1), c.said) << c.what;
  }
  EXPECT_EQ(bookmarks.List(), (std::vector<TitledPage>{{"https://a.example/", "Harbour"},
                                                       {"https://b.example/x.png", ""}}));
}

}  // namespace
}  // namespace velmora
