// "View Picture" on the page's context menu, in the real engine: a right click on a picture offers
// it first, while someone receives it; a right click elsewhere, or with nobody to receive it, does
// not; choosing it hands over the picture's address.
#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <string>

#include "hosted/WebKitBrowserControl.h"
#include "tests/hosted/WindowTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Pictures.h"
#include "tests/support/WindowSupport.h"

namespace velmora {
namespace {

using testing::RunUntil;

// The first item of the menu the engine is about to show, which is then not shown.
struct SeenMenu {
  int menus = 0;
  std::string firstAction;  // the name of its action; "" for one of the engine's own
  GAction* first = nullptr;
};

gboolean KeepMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                  gpointer data) {
  auto* seen = static_cast<SeenMenu*>(data);
  ++seen->menus;
  WebKitContextMenuItem* item = webkit_context_menu_first(menu);
  GAction* action = item != nullptr ? webkit_context_menu_item_get_gaction(item) : nullptr;
  seen->first = action;
  seen->firstAction = action != nullptr ? g_action_get_name(action) : "";
  return TRUE;
}

TEST(ViewPictureItem, OfferedOnAPictureWhileSomeoneReceivesIt) {
  if (!testing::DisplayAvailable()) GTEST_SKIP() << "no display";
  testing::LoopbackServer server;
  server.Serve("/pic.png", "image/png", testing::Png(100, 100));
  server.Serve("/page.html", "text/html; charset=utf-8",
               "<!DOCTYPE html><html><body style=\"margin:0\">"
               "<img src=\"pic.png\" style=\"display:block;width:100px;height:100px\">"
               "<p style=\"margin:0;height:100px\">words</p></body></html>");
  Gtk::Window window;
  Gtk::Fixed fixed;
  window.add(fixed);
  WebKitBrowserControl control(testing::SharedEngine());
  fixed.put(control.Widget(), 0, 0);
  control.Widget().set_size_request(400, 300);
  window.show_all();
  SeenMenu seen;
  g_signal_connect_after(control.View(), "context-menu", G_CALLBACK(KeepMenu), &seen);
  bool loaded = false;
  control.DownloadComplete.connect([&](const SharedSnapshot&) { loaded = true; });
  control.Navigate(server.Url("/page.html"));
  ASSERT_TRUE(RunUntil([&] { return loaded; }, "the page"));

  const auto rightClick = [&](int y) {
    const int before = seen.menus;
    testing::ClickAt(control.Widget(), 50, y, 3);
    return RunUntil([&] { return seen.menus > before; }, "the context menu");
  };
  // Nobody receives it: not offered.
  ASSERT_TRUE(rightClick(50));
  EXPECT_NE(seen.firstAction, "view-picture");

  std::string viewed;
  control.PictureViewAsked.connect([&](const std::string& url) { viewed = url; });
  const struct {
    int y;
    bool offered;
  } clicks[] = {{50, true}, {150, false}};
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.y);
    ASSERT_TRUE(rightClick(click.y));
    EXPECT_EQ(seen.firstAction == "view-picture", click.offered) << seen.firstAction;
  }
  // Chosen on the picture: its address.
  ASSERT_TRUE(rightClick(50));
  ASSERT_NE(seen.first, nullptr);
  g_action_activate(seen.first, g_variant_new_string(server.Url("/pic.png").c_str()));
  EXPECT_EQ(viewed, server.Url("/pic.png"));
  g_signal_handlers_disconnect_by_data(control.View(), &seen);
}

}  // namespace
}  // namespace velmora
