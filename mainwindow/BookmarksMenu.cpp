#include "mainwindow/BookmarksMenu.h"

#include <gtkmm/accellabel.h>

#include <utility>

#include "mainwindow/Form1.h"

namespace velmora {

BookmarksMenu::BookmarksMenu(Bookmarks& store, BookmarksMenuActions actions)
    : Gtk::MenuItem("Bookmarks"),
      mnuBookmarkThisPage("Bookmark This Page"),
      mnuEditBookmarks("Edit Bookmarks\u2026"),
      store_(store),
      actions_(std::move(actions)) {
  set_use_underline(false);
  // The key is the window's own shortcut; the item only shows it.
  if (auto* label = dynamic_cast<Gtk::AccelLabel*>(mnuBookmarkThisPage.get_child())) {
    label->set_accel(GDK_KEY_d, Gdk::CONTROL_MASK);
  }
  mnuBookmarkThisPage.signal_activate().connect([this] {
    if (actions_.bookmarkThisPage) actions_.bookmarkThisPage();
  });
  mnuEditBookmarks.signal_activate().connect([this] {
    if (actions_.edit) actions_.edit();
  });
  menu.append(mnuBookmarkThisPage);
  menu.append(mnuEditBookmarks);
  menu.append(separator);
  set_submenu(menu);
  // Another Velmora may have changed the list since: it is read again as the menu opens, before
  // it is sized (the click or the key that opens it), else as it is selected.
  signal_button_press_event().connect(
      [this](GdkEventButton*) {
        store_.Refresh();
        return false;
      },
      false);
  signal_select().connect([this] { store_.Refresh(); });
  listening_ = store_.Listen([this] { Rebuild(); });
  Rebuild();
  show_all();
}

BookmarksMenu::~BookmarksMenu() {
  store_.Unlisten(listening_);
}

void BookmarksMenu::Rebuild() {
  for (auto& item : items_) menu.remove(*item);
  items_.clear();
  for (const TitledPage& page : store_.List()) {
    auto item = std::make_unique<Gtk::MenuItem>(BookmarkCaption(page));
    item->set_use_underline(false);
    item->set_tooltip_text(page.url);
    item->signal_activate().connect([this, url = page.url] {
      if (actions_.open) actions_.open(url);
    });
    menu.append(*item);
    item->show();
    items_.push_back(std::move(item));
  }
}

std::string BookmarkCaption(const TitledPage& page) {
  return page.title.empty() ? page.url : page.title;
}

bool BookmarkPage(Form1& window, Bookmarks& store) {
  const std::string url = window.wb(0).LocationURL();
  std::string title = window.wb(0).LocationName();
  // The control names an untitled page by its address.
  if (title == url) title.clear();
  const bool added = store.Add(url, title);
  std::string said;
  if (added) {
    said = "Bookmarked: " + BookmarkCaption({url, title});
    if (!store.Note().empty()) said += " (" + store.Note() + ")";
  } else {
    said = store.Note().empty() ? "There is no page to bookmark." : store.Note();
  }
  window.sb1.SetPanelText(1, said);
  return added;
}

}  // namespace velmora
