// The Bookmarks menu in a main window, clicked as a user clicks it: its items after each change
// of the shared list (made by this window's store or by another process's), a bookmark opening in
// the Browser pane, and Ctrl+D bookmarking the window's page and saying so in the status bar.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/accellabel.h>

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

// In a main window, as the program puts it there: after the window's own menus, its items
// following the list (changed by this window's store or by another process's), a bookmark chosen
// opening in the Browser pane, and Bookmark This Page (which shows Ctrl+D) adding the page shown.
TEST(BookmarksMenu, InAMainWindowFollowsTheListAndOpensInTheBrowserPane) {
  LoadIdentity();
  TempFolder folder;
  Bookmarks bookmarks(folder / "bookmarks.xbel");
  Bookmarks otherProcess(folder / "bookmarks.xbel");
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
  auto* key = dynamic_cast<Gtk::AccelLabel*>(menu.mnuBookmarkThisPage.get_child());
  ASSERT_NE(key, nullptr);
  guint keyval = 0;
  Gdk::ModifierType mods{};
  key->get_accel(keyval, mods);
  g_autofree gchar* shown = gtk_accelerator_get_label(keyval, static_cast<GdkModifierType>(mods));
  EXPECT_STREQ(shown, "Ctrl+D");

  const auto opened = [&menu] {
    Click(menu, false);
    ASSERT_TRUE(Await([&menu] { return menu.menu.get_mapped(); })) << "the menu opens";
    Settle(300);
  };
  const std::vector<std::string> top{"Bookmark This Page", "Edit Bookmarks\u2026", "-"};
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> bookmarks;
  } steps[] = {
      {"no bookmarks", [] {}, {}},
      {"two added",
       [&] {
         bookmarks.Add("https://harbour.example/", "Harbour pictures");
         bookmarks.Add("file:///home/ann/notes_1.html", "");
       },
       {"Harbour pictures", "file:///home/ann/notes_1.html"}},
      {"one edited, one removed",
       [&] {
         bookmarks.Edit("file:///home/ann/notes_1.html", {"https://tarnwick.example/", "Tarnwick"});
         bookmarks.Remove("https://harbour.example/");
       },
       {"Tarnwick"}},
      {"added by another process, seen as the menu opens",
       [&] {
         otherProcess.Add("https://harbour.example/gallery/", "Harbour gallery");
         opened();
       },
       {"Tarnwick", "Harbour gallery"}},
  };
  for (const auto& step : steps) {
    step.change();
    std::vector<std::string> expected = top;
    expected.insert(expected.end(), step.bookmarks.begin(), step.bookmarks.end());
    EXPECT_EQ(Captions(menu.menu), expected) << step.what;
  }
  ASSERT_EQ(menu.bookmarkItems().size(), 2u);
  EXPECT_EQ(menu.bookmarkItems()[1]->get_tooltip_text(), "https://harbour.example/gallery/");
  int minimum = 0;
  int natural = 0;
  menu.menu.get_preferred_height(minimum, natural);
  EXPECT_GE(menu.menu.get_toplevel()->get_allocated_height(), natural) << "every item shows";
  EXPECT_TRUE(testing::PhotographScreen(form, "velmora-bookmarks-menu.png"));
  PressKey(form, GDK_KEY_Escape, 0);
  ASSERT_TRUE(Await([&menu] { return !menu.menu.get_mapped(); })) << "the menu closes";

  Choose(menu, *menu.bookmarkItems()[1]);
  EXPECT_EQ(pane0->navigations.back(), "https://harbour.example/gallery/");
  pane0->FinishLoad(
      {"https://lighthouse.example/", "Lighthouse", "<p>light</p>", "https://lighthouse.example/"});
  Choose(menu, menu.mnuBookmarkThisPage);
  EXPECT_EQ(form.sb1.PanelText(1), "Bookmarked: Lighthouse");
  ASSERT_EQ(menu.bookmarkItems().size(), 3u);
  EXPECT_EQ(menu.bookmarkItems()[2]->get_label(), "Lighthouse");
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
