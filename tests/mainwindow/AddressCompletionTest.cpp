// The address box's completion on the main window, used as a person uses it: keys typed into
// txtUrl, the list under it, Down, Return, Escape; and the recording of what pane 0 shows into the
// history. The panes are fakes; the history is a real one in the test's folder.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/History.h"
#include "mainwindow/AddressCompletion.h"
#include "mainwindow/Form1.h"
#include "mainwindow/HistoryRecorder.h"
#include "support/FakeBrowserControl.h"
#include "support/Screenshots.h"
#include "support/TempFolder.h"
#include "support/WindowSupport.h"

namespace velmora {
namespace {

using testing::FakeBrowserControl;
using testing::PressKey;
using testing::TempFolder;

constexpr std::int64_t kNoon = 1'780'000'000;

class QuietSeams : public Form1Seams {
 public:
  std::string ShowHelpSetting() const override { return "0"; }
};

class AddressCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Form1Parts parts;
    for (int i = 0; i < 3; ++i) {
      auto pane = std::make_unique<FakeBrowserControl>();
      fakes[i] = pane.get();
      parts.panes[static_cast<std::size_t>(i)] = std::move(pane);
    }
    parts.workFiles = WorkFiles(work.path());
    parts.seams = &seams;
    form = std::make_unique<Form1>(std::move(parts));
    history = std::make_unique<History>(work / "history.sqlite");
    history->Visit("https://harbour.example/tides", "Tide Tables of the Harbour", false, kNoon);
    history->Visit("https://news.example/", "Morning News", true, kNoon + 10);
    history->Visit("https://news.example/", "Morning News", false, kNoon + 20);
    history->Visit("https://tide-times.example/", "Tide Times", false, kNoon + 30);
    history->Visit("https://bookmarked.example/clock", "Tide Clock", false, kNoon + 40);
    completion = std::make_unique<AddressCompletion>(
        form->txtUrl, history.get(),
        [] {
          return std::vector<TitledPage>{{"https://bookmarked.example/clock", "Tide Clock"},
                                         {"https://weather.example/", "Weather"}};
        },
        [this](const std::string& url) { opened.push_back(url); });
    form->show();
    testing::Draw(*form);
    form->txtUrl.grab_focus();
  }

  void Type(const std::string& text) {
    for (char c : text) PressKey(*form, gdk_unicode_to_keyval(static_cast<guint32>(c)), 0);
  }
  void Key(guint keyval) { PressKey(*form, keyval, 0); }
  std::vector<std::string> Offered() const {
    std::vector<std::string> urls;
    for (const TitledPage& page : completion->Choices()) urls.push_back(page.url);
    return urls;
  }
  FakeBrowserControl& pane0() { return *fakes[0]; }

  TempFolder work;
  QuietSeams seams;
  FakeBrowserControl* fakes[3] = {};
  std::unique_ptr<Form1> form;
  std::unique_ptr<History> history;
  std::unique_ptr<AddressCompletion> completion;
  std::vector<std::string> opened;
};

TEST_F(AddressCompletionTest, TypedWordsOfATitleOfferBookmarksFirstThenHistory) {
  Type("tide");
  ASSERT_TRUE(completion->Showing());
  // The bookmark first, once; then the history's entries, best first.
  EXPECT_EQ(Offered(), (std::vector<std::string>{"https://bookmarked.example/clock",
                                                 "https://tide-times.example/",
                                                 "https://harbour.example/tides"}));
  testing::Settle(100);
  testing::SaveScreenIfAsked("completion");
  // Typing on narrows the list, in any case and any order of words.
  Type(" HARB");
  EXPECT_EQ(Offered(), std::vector<std::string>{"https://harbour.example/tides"});
  Type("x");
  EXPECT_FALSE(completion->Showing()) << "nothing matches: no list";
}

TEST_F(AddressCompletionTest, DownAndReturnOpenTheChoice) {
  Type("tide");
  ASSERT_TRUE(completion->Showing());
  EXPECT_EQ(completion->ChosenRow(), -1);
  Key(GDK_KEY_Down);
  Key(GDK_KEY_Down);
  Key(GDK_KEY_Up);
  Key(GDK_KEY_Down);
  EXPECT_EQ(completion->ChosenRow(), 1);
  Key(GDK_KEY_Return);
  EXPECT_EQ(opened, std::vector<std::string>{"https://tide-times.example/"});
  EXPECT_EQ(form->txtUrl.get_text(), "https://tide-times.example/");
  EXPECT_FALSE(completion->Showing());
  // The choice is opened by the callback alone, not by the box's own Go as well.
  EXPECT_TRUE(pane0().navigations.empty());
  // Its visit counts as typed.
  EXPECT_TRUE(history->TakeTyped("https://tide-times.example/"));
}

TEST_F(AddressCompletionTest, ReturnWithoutAChoiceIsTheBoxsOwnGo) {
  Type("news");
  ASSERT_TRUE(completion->Showing());
  Key(GDK_KEY_Escape);
  EXPECT_FALSE(completion->Showing());
  EXPECT_EQ(form->txtUrl.get_text(), "news");
  Key(GDK_KEY_Return);
  EXPECT_EQ(pane0().navigations, std::vector<std::string>{"news"});
  EXPECT_TRUE(opened.empty());
  // With the list open and nothing chosen, too.
  form->txtUrl.set_text("");
  Type("weather");
  ASSERT_TRUE(completion->Showing());
  Key(GDK_KEY_Return);
  EXPECT_FALSE(completion->Showing());
  EXPECT_EQ(pane0().navigations, (std::vector<std::string>{"news", "weather"}));
  EXPECT_TRUE(opened.empty());
  // The address typed is the one whose visit counts as typed.
  EXPECT_FALSE(history->TakeTyped("http://news/"));
  EXPECT_TRUE(history->TakeTyped("http://weather/"));
}

TEST_F(AddressCompletionTest, AnAddressShownByTheWindowOpensNoList) {
  pane0().FinishLoad({"https://tide-times.example/", "Tide Times", "<body></body>", ""});
  EXPECT_EQ(form->txtUrl.get_text(), "https://tide-times.example/");
  EXPECT_FALSE(completion->Showing());
  // Without a history the bookmarks are still offered.
  AddressCompletion bookmarksOnly(
      form->txtUrl, nullptr,
      [] {
        return std::vector<TitledPage>{{"https://a.example/", "Tide"}};
      },
      [](const std::string&) {});
  completion.reset();
  form->txtUrl.set_text("");
  Type("tide");
  EXPECT_TRUE(bookmarksOnly.Showing());
  EXPECT_EQ(bookmarksOnly.Choices(), (std::vector<TitledPage>{{"https://a.example/", "Tide"}}));
}

TEST(HistoryRecorder, RecordsThePagesPaneZeroShows) {
  struct Step {
    const char* url;  // a page loaded; "" for a later title of the page shown
    const char* title;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::vector<HistoryEntry> recorded;  // newest first
  } cases[] = {
      {"a page and its later title",
       {{"https://a.example/", ""}, {"", "A Page"}},
       {{"https://a.example/", "A Page", 1, 0, 0}}},
      {"pages that are no history",
       {{"data:text/html,<p>x", "Data"},
        {"about:blank", ""},
        {"file:///opt/velmora/assets/start.html", "Start"},
        {"file:///home/u/notes.html", "Notes"}},
       {{"file:///home/u/notes.html", "Notes", 1, 0, 0}}},
      {"the same page again is no new visit; back to it is",
       {{"https://a.example/", "A"},
        {"https://a.example/", "A"},
        {"https://b.example/", "B"},
        {"https://a.example/", "A"}},
       {{"https://a.example/", "A", 2, 0, 0}, {"https://b.example/", "B", 1, 0, 0}}},
      {"a typed address",
       {{"https://typed.example/", "Typed"}},
       {{"https://typed.example/", "Typed", 1, 1, 0}}},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    History history(folder / "history.sqlite");
    history.ExpectTyped("http://typed.example");
    FakeBrowserControl pane;
    HistoryRecorder recorder(pane, &history, "file:///opt/velmora/assets/start.html");
    for (const Step& step : c.steps) {
      if (*step.url != '\0') {
        pane.FinishLoad({step.url, step.title, "<body></body>", ""});
      } else {
        pane.TitleChange.emit(step.title);
      }
    }
    std::vector<HistoryEntry> recorded = history.Newest("", 10);
    for (HistoryEntry& entry : recorded) {
      EXPECT_GT(entry.lastVisit, kNoon) << c.what;
      entry.lastVisit = 0;
    }
    EXPECT_EQ(recorded, c.recorded) << c.what;
  }
  // Without a history (a private window) nothing is recorded, and nothing fails.
  FakeBrowserControl pane;
  HistoryRecorder none(pane, nullptr);
  pane.FinishLoad({"https://a.example/", "A", "<body></body>", ""});
}

}  // namespace
}  // namespace velmora
