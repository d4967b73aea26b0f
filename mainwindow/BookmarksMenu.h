// The "Bookmarks" menu of a main window, after the window's own menus: "Bookmark This Page"
// (Ctrl+D), "Edit Bookmarks…", a separator, then one item per bookmark in the list's order (its
// title, or its address when it has none; the address as its tooltip), made again whenever the
// shared list changes. What the items do is the caller's: the menu only hands over the address
// to open, or the command given.
#pragma once

#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Bookmarks.h"

namespace velmora {

class Form1;

struct BookmarksMenuActions {
  std::function<void(const std::string& url)> open;  // a bookmark chosen
  std::function<void()> bookmarkThisPage;            // "Bookmark This Page"
  std::function<void()> edit;                        // "Edit Bookmarks…"
};

class BookmarksMenu : public Gtk::MenuItem {
 public:
  // The menu of `store` (which outlives it), shown and ready to append to a menu bar.
  BookmarksMenu(Bookmarks& store, BookmarksMenuActions actions);
  ~BookmarksMenu() override;
  BookmarksMenu(const BookmarksMenu&) = delete;
  BookmarksMenu& operator=(const BookmarksMenu&) = delete;

  Gtk::Menu menu;
  Gtk::MenuItem mnuBookmarkThisPage;
  Gtk::MenuItem mnuEditBookmarks;
  Gtk::SeparatorMenuItem separator;
  // One per bookmark, in the list's order.
  const std::vector<std::unique_ptr<Gtk::MenuItem>>& bookmarkItems() const { return items_; }

 private:
  void Rebuild();

  Bookmarks& store_;
  BookmarksMenuActions actions_;
  std::vector<std::unique_ptr<Gtk::MenuItem>> items_;
  std::size_t listening_;
};

// What a bookmark shows in lists and menus: its title, or its address when it has none.
std::string BookmarkCaption(const TitledPage& page);

// Ctrl+D: bookmarks the page `window` shows in its Browser pane (its address and title; a page
// bookmarked before takes the new title) and says so in the window's status bar ("Bookmarked:
// TITLE"), or says why it was not. True when the page was bookmarked.
bool BookmarkPage(Form1& window, Bookmarks& store);

}  // namespace velmora
