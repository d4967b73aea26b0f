// The History window, used as a person uses it: the pages newest first, a search typed into its
// box, Return on a row, the Delete key and the buttons, and the confirmation of Clear Everything.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "common/History.h"
#include "support/Screenshots.h"
#include "support/TempFolder.h"
#include "support/WindowSupport.h"
#include "windows/HistoryWindow.h"

namespace velmora {
namespace {

using testing::PressKey;
using testing::TempFolder;

class HistoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four visits 3 hours, 2 hours, 20 minutes and 1 minute before now, so the list shows them
    // newest first and exactly two fall inside the last hour.
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    history.Visit("https://harbour.example/tides", "Tide Tables of the Harbour", false,
                  now - 3 * 3600);
    history.Visit("https://news.example/", "Morning News", true, now - 2 * 3600);
    history.Visit("https://boats.example/harbour", "Sail Boats", false, now - 20 * 60);
    history.Visit("https://weather.example/", "Weather", false, now - 60);
    window.show();
    testing::Draw(window);
  }

  // Each character becomes the keyval of its code point and goes, as a key press, to the focused
  // widget.
  void Type(const std::string& text) {
    for (char c : text) PressKey(window, gdk_unicode_to_keyval(static_cast<guint32>(c)), 0);
  }
  // Clicks the confirmation's button of that answer.
  void Answer(int response) {
    Gtk::MessageDialog* dialog = window.Confirmation();
    // Drawn first so the dialog is mapped before its button is clicked; a failed ASSERT ends only
    // this helper, not the test.
    testing::Draw(*dialog);
    auto* button = dynamic_cast<Gtk::Button*>(dialog->get_widget_for_response(response));
    ASSERT_NE(button, nullptr);
    button->clicked();
  }
  void Select(int row) {
    const Gtk::TreeModel::Path path(std::to_string(row));
    // The list takes the focus first so the keys PressKey sends reach it, with the cursor row
    // selected.
    window.lstPages.grab_focus();
    window.lstPages.set_cursor(path);
  }

  // Declaration order builds folder before history, whose file lives in it, and opened before
  // window, whose callback fills it; destruction runs the other way.
  TempFolder folder;
  History history{folder / "history.sqlite"};
  std::vector<std::string> opened;
  HistoryWindow window{history, [this](const std::string& url) { opened.push_back(url); }};
};

TEST_F(HistoryWindowTest, NewestFirstAndASearchNarrows) {
  EXPECT_EQ(window.get_title(), "History");
  EXPECT_EQ(window.ListedUrls(),
            (std::vector<std::string>{"https://weather.example/", "https://boats.example/harbour",
                                      "https://news.example/", "https://harbour.example/tides"}));
  testing::SaveScreenIfAsked("history-window");
  window.txtSearch.grab_focus();
  // Upper case "HARB" still finds "harbour" in both remaining pages, so the search ignores case.
  Type("HARB");
  EXPECT_EQ(window.ListedUrls(), (std::vector<std::string>{"https://boats.example/harbour",
                                                           "https://harbour.example/tides"}));
  // "HARB tide" appears in neither page as one run, so each word is matched on its own; only the
  // tides page has both.
  Type(" tide");
  EXPECT_EQ(window.ListedUrls(), std::vector<std::string>{"https://harbour.example/tides"});
  // The shown count comes first, then the count of every stored page.
  EXPECT_EQ(window.lblCount.get_text(), "1 of 4 pages");
  // A page visited while the window is open shows at once.
  history.Visit("https://tide.example/harbour", "Harbour Tides", false);
  // The new visit is listed on top at once, without any extra turn of the loop.
  EXPECT_EQ(window.ListedUrls(), (std::vector<std::string>{"https://tide.example/harbour",
                                                           "https://harbour.example/tides"}));
}

TEST_F(HistoryWindowTest, ReturnOpensDeleteRemoves) {
  // Row 1 is the second newest, the boats page.
  Select(1);
  PressKey(window, GDK_KEY_Return, 0);
  EXPECT_EQ(opened, std::vector<std::string>{"https://boats.example/harbour"});
  PressKey(window, GDK_KEY_Delete, 0);
  EXPECT_EQ(window.ListedUrls(),
            (std::vector<std::string>{"https://weather.example/", "https://news.example/",
                                      "https://harbour.example/tides"}));
  // The next row is chosen: Delete goes on down the list; the button does the same.
  window.cmdDelete.clicked();
  EXPECT_EQ(window.ListedUrls(), (std::vector<std::string>{"https://weather.example/",
                                                           "https://harbour.example/tides"}));
  history.Flush();
  // A second History over the same file, after Flush, shows that the deletions were written.
  History again(folder / "history.sqlite");
  again.Flush();
  EXPECT_EQ(again.size(), 2U);
}

TEST_F(HistoryWindowTest, ClearTheLastHourAndEverything) {
  // Removes the two visits of the last hour, leaving the ones 2 and 3 hours old.
  window.cmdClearHour.clicked();
  history.Flush();
  EXPECT_EQ(window.ListedUrls(),
            (std::vector<std::string>{"https://news.example/", "https://harbour.example/tides"}));
  // Clear Everything asks first; Cancel keeps everything.
  window.cmdClearAll.clicked();
  ASSERT_NE(window.Confirmation(), nullptr);
  Answer(Gtk::RESPONSE_CANCEL);
  // Answering closes the confirmation, so the window no longer holds one.
  EXPECT_EQ(window.Confirmation(), nullptr);
  testing::Settle(50);
  EXPECT_EQ(window.ListedUrls().size(), 2U);
  window.cmdClearAll.clicked();
  ASSERT_NE(window.Confirmation(), nullptr);
  EXPECT_TRUE(window.Confirmation()->get_visible());
  Answer(Gtk::RESPONSE_OK);
  testing::Settle(50);
  EXPECT_TRUE(window.ListedUrls().empty());
  EXPECT_EQ(window.lblCount.get_text(), "0 pages");
  history.Flush();
  History again(folder / "history.sqlite");
  again.Flush();
  EXPECT_EQ(again.size(), 0U);
}

}  // namespace
}  // namespace velmora
