// The history: searching by the words typed, its ranking, forgetting pages, what one store
// writes seen by another on the same file, and a file that is no history of ours kept aside
// untouched while the history still works.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/History.h"
#include "support/SqliteFiles.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::MakeDatabase;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Fixed Unix time in seconds that every visit is offset from, so recency order rests only on the
// small offsets added to it.
constexpr std::int64_t kNoon = 1'780'000'000;

// Keeps only each entry's address, in the order given, so tests compare ranking without titles,
// counts or times.
std::vector<std::string> Urls(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> urls;
  for (const HistoryEntry& entry : entries) urls.push_back(entry.url);
  return urls;
}

// A store with a few pages of a user's afternoon.
void Afternoon(History& history) {
  history.Visit("https://harbour.example/tides", "Tide Tables of the Harbour", false, kNoon);
  // The news page is visited twice, first typed; six visits therefore make five addresses, the
  // count the empty search below expects.
  history.Visit("https://news.example/", "Morning News", true, kNoon + 10);
  history.Visit("https://news.example/", "Morning News", false, kNoon + 20);
  // A non-ASCII host and title: the lowercase search "σοφια" must still find the uppercase host,
  // so case folding goes beyond ASCII.
  history.Visit("https://www.ΣΟΦΙΑ.example/", "Ελληνικά Νέα", false, kNoon + 30);
  // An empty title with a percent-encoded address: "harbour" and "notes.html" can only match
  // through the address.
  history.Visit("file:///home/user/Harbour%20notes.html", "", false, kNoon + 40);
  history.Visit("https://boats.example/harbour", "Sail Boats for Sale", false, kNoon + 50);
}

// Every word must occur, in any case, as part of the title or of the address, each word on its
// own. "sale harbour" matches "sale" in a title and "harbour" in the address of one entry, while
// "salehar" is no part of either. All visits here are single and untyped except news, so the three
// "harbour" results come newest first: boats at +50, the file at +40, the tides at +0.
TEST(History, SearchFindsEveryWordInAnyCaseAndOrder) {
  TempFolder folder;
  History history(folder / "history.sqlite");
  Afternoon(history);
  const struct {
    const char* words;
    std::vector<std::string> found;
  } cases[] = {
      {"harbour",
       {"https://boats.example/harbour", "file:///home/user/Harbour%20notes.html",
        "https://harbour.example/tides"}},
      {"HARBOUR tide", {"https://harbour.example/tides"}},
      {"tables   harb", {"https://harbour.example/tides"}},
      {"sale boat", {"https://boats.example/harbour"}},
      {"news", {"https://news.example/"}},
      {"νέα", {"https://www.ΣΟΦΙΑ.example/"}},
      {"σοφια", {"https://www.ΣΟΦΙΑ.example/"}},
      {"notes.html", {"file:///home/user/Harbour%20notes.html"}},
      // Words are matched each on its own, not across the title and the address.
      {"sale harbour", {"https://boats.example/harbour"}},
      {"salehar", {}},
      {"harbour news", {}},
      {"submarine", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Urls(history.Search(c.words, 10)), c.found) << c.words;
  }
  // An empty search lists all five addresses; a limit of 2 cuts the "example" search, which
  // matches all five.
  EXPECT_EQ(history.Search("", 10).size(), 5U);
  EXPECT_EQ(history.Search("example", 2).size(), 2U);
}

// Search ranks by visits plus typed visits, and breaks ties by the latest visit. Traced: c scores
// 2+2=4, d and b score 3 with d later (+200 against +100), e scores 1+1=2, a scores 1. Newest
// ignores counts: a, d, b, c, e by last visit.
TEST(History, MostVisitedAndTypedFirstThenTheMostRecent) {
  TempFolder folder;
  History history(folder / "history.sqlite");
  // Per address: visits typed or not, and their times.
  const struct {
    const char* url;
    int visits;
    // How many of the address's visits are typed; these are its first visits.
    int typed;
    std::int64_t last;
  } visits[] = {
      {"https://a.example/", 1, 0, kNoon + 500},  // the most recent, but one visit
      {"https://b.example/", 3, 0, kNoon + 100},  // three visits
      {"https://c.example/", 2, 2, kNoon + 50},   // two visits, both typed: counts as four
      {"https://d.example/", 3, 0, kNoon + 200},  // as b, but more recent
      {"https://e.example/", 1, 1, kNoon + 10},   // one typed visit: counts as two
  };
  for (const auto& v : visits) {
    for (int i = 0; i < v.visits; ++i) {
      // Visit i of n falls at last-(n-1-i), so the final visit lands exactly on last and earlier
      // ones sit one second apart before it: b gets +98, +99, +100.
      history.Visit(v.url, "Page", i < v.typed, v.last - (v.visits - 1 - i));
    }
  }
  const std::vector<std::string> ranked = {"https://c.example/", "https://d.example/",
                                           "https://b.example/", "https://e.example/",
                                           "https://a.example/"};
  EXPECT_EQ(Urls(history.Search("example", 10)), ranked);
  const std::vector<std::string> newest = {"https://a.example/", "https://d.example/",
                                           "https://b.example/", "https://c.example/",
                                           "https://e.example/"};
  EXPECT_EQ(Urls(history.Newest("", 10)), newest);
  // The same order from the file, in a store opened afterwards.
  history.Flush();
  History again(folder / "history.sqlite");
  again.Flush();
  // Ranking and recency read back from the file must match what the first store computed.
  EXPECT_EQ(Urls(again.Search("example", 10)), ranked);
  EXPECT_EQ(Urls(again.Newest("", 10)), newest);
  const std::vector<HistoryEntry> c = again.Search("c.example", 1);
  ASSERT_EQ(c.size(), 1U);
  // Fields: address, title, visits 2, typed 2, last visit at kNoon+50.
  EXPECT_EQ(c[0], (HistoryEntry{"https://c.example/", "Page", 2, 2, kNoon + 50}));
}

TEST(History, TitlesComeLaterAndAreKept) {
  TempFolder folder;
  History history(folder / "history.sqlite");
  history.Visit("https://late.example/", "", false, kNoon);
  // An untitled visit gives "river" nothing to match until the title is set.
  EXPECT_TRUE(history.Search("river", 5).empty());
  history.SetTitle("https://late.example/", "River Levels");
  // Setting the title of an address never visited adds no entry; the reopened store below lists
  // one.
  history.SetTitle("https://never-visited.example/", "Not Here");
  // A later visit without a title yet keeps the one known.
  history.Visit("https://late.example/", "", false, kNoon + 5);
  EXPECT_EQ(Urls(history.Search("river", 5)), std::vector<std::string>{"https://late.example/"});
  history.Flush();
  History again(folder / "history.sqlite");
  again.Flush();
  // Two visits, none typed, the later time, and the title set between them.
  EXPECT_EQ(
      again.Search("", 5),
      (std::vector<HistoryEntry>{{"https://late.example/", "River Levels", 2, 0, kNoon + 5}}));
}

// Each case starts from a fresh file with the same four visits. both.example has a typed visit two
// hours ago and an untyped one a minute ago. The times come from the clock because ClearSince is
// given a point in time.
TEST(History, RemovingAndClearing) {
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t hourAgo = now - 3600;
  const struct {
    const char* what;
    std::function<void(History&)> act;
    // The entries Newest must list after the action, with the same fields as elsewhere: address,
    // title, visits, typed visits, last visit.
    std::vector<HistoryEntry> left;  // newest first
  } cases[] = {
      {"remove one",
       [](History& h) { h.Remove("https://old.example/"); },
       {{"https://both.example/", "Both", 2, 1, now - 60},
        {"https://recent.example/", "Recent", 1, 0, now - 30 * 60}}},
      {"remove an address not there",
       [](History& h) { h.Remove("https://none.example/"); },
       {{"https://both.example/", "Both", 2, 1, now - 60},
        {"https://recent.example/", "Recent", 1, 0, now - 30 * 60},
        {"https://old.example/", "Old", 1, 0, now - 3 * 3600}}},
      // The last hour goes; an address visited before as well keeps its earlier visit.
      {"clear the last hour",
       [&](History& h) { h.ClearSince(hourAgo); },
       {{"https://both.example/", "Both", 1, 1, now - 2 * 3600},
        {"https://old.example/", "Old", 1, 0, now - 3 * 3600}}},
      {"clear everything", [](History& h) { h.ClearAll(); }, {}},
  };
  // A new folder for every case, so no case sees another's removals.
  for (const auto& c : cases) {
    TempFolder folder;
    const std::filesystem::path file = folder / "history.sqlite";
    History history(file);
    history.Visit("https://old.example/", "Old", false, now - 3 * 3600);
    history.Visit("https://both.example/", "Both", true, now - 2 * 3600);
    history.Visit("https://recent.example/", "Recent", false, now - 30 * 60);
    history.Visit("https://both.example/", "Both", false, now - 60);
    c.act(history);
    history.Flush();
    EXPECT_EQ(history.Newest("", 10), c.left) << c.what;
    History again(file);
    again.Flush();
    // The reopened file must show the same removals, so they were written and not only kept in
    // memory.
    EXPECT_EQ(again.Newest("", 10), c.left) << c.what << ", read again";
  }
}

// Two stores share one file: the second shows the first's writes only after Refresh, and its
// listener runs once by then.
TEST(History, WhatOneStoreWritesAnotherSeesOnRefresh) {
  TempFolder folder;
  const std::filesystem::path file = folder / "history.sqlite";
  History first(file);
  History second(file);
  int told = 0;
  second.Listen([&told] { ++told; });
  first.Visit("https://shared.example/", "Shared Page", false, kNoon);
  first.Flush();
  // Flushed to the file, yet not seen by the second store before it refreshes.
  EXPECT_TRUE(second.Search("shared", 5).empty());
  second.Refresh();
  second.Flush();
  EXPECT_EQ(Urls(second.Search("shared", 5)), std::vector<std::string>{"https://shared.example/"});
  EXPECT_EQ(told, 1);
  // The second store's own visit, asked before its refresh was read, is not lost by it.
  first.Visit("https://other.example/", "Other", false, kNoon + 1);
  first.Flush();
  second.Refresh();
  // A visit made while a refresh is asked for but not yet read must survive it: shared, other and
  // mine make three.
  second.Visit("https://mine.example/", "Mine", false, kNoon + 2);
  second.Flush();
  EXPECT_EQ(second.size(), 3U);
  first.Remove("https://shared.example/");
  first.Flush();
  second.Refresh();
  second.Flush();
  // A removal in the first store reaches the second on refresh; the rest stay newest first.
  EXPECT_EQ(Urls(second.Newest("", 5)),
            (std::vector<std::string>{"https://mine.example/", "https://other.example/"}));
}

// Each case puts something at the history path and opens a store on it. The store must either move
// the file aside with its bytes unchanged, naming the new path in its note, or leave it in place.
// It must also report whether it can write to the path afterwards.
TEST(History, AFileThatIsNoHistoryIsKeptAsideUntouched) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    bool setAside;  // else left as it is
    bool usable;    // a file to write to afterwards
  } cases[] = {
      {"missing", [](const std::filesystem::path&) {}, false, true},
      {"text", [](const std::filesystem::path& f) { WriteFile(f, "SQLite format 3 or not\n"); },
       true, true},
      {"cut short",
       [](const std::filesystem::path& f) {
         MakeDatabase(f, "CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(20000));");
         // A real database cut to 5000 bytes, so it still begins like one but its pages are
         // incomplete.
         std::filesystem::resize_file(f, 5000);
       },
       true, true},
      {"another program's tables",
       [](const std::filesystem::path& f) { MakeDatabase(f, "CREATE TABLE moz_places(url);"); },
       true, true},
      {"our table names, other columns",
       [](const std::filesystem::path& f) {
         MakeDatabase(f,
                      "CREATE TABLE urls(url); CREATE TABLE visits(url, time);"
                      "PRAGMA user_version = 1;");
       },
       true, true},
      {"a newer version",
       [](const std::filesystem::path& f) {
         // A user_version of 9 with unknown tables is left in place rather than set aside, and the
         // store does not write to it.
         MakeDatabase(f, "CREATE TABLE places(url); PRAGMA user_version = 9;");
       },
       false, false},
      {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
       false, false},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::filesystem::path file = folder / "history.sqlite";
    c.make(file);
    // Only a regular file has bytes to compare; a missing path or a folder counts as "".
    const bool wasFile = std::filesystem::is_regular_file(file);
    const std::string before = wasFile ? ReadFile(file) : "";
    {
      History history(file);
      history.Flush();
      EXPECT_EQ(history.Usable(), c.usable) << c.what << ": " << history.Note();
      EXPECT_EQ(!history.SetAside().empty(), c.setAside) << c.what;
      if (c.setAside) {
        EXPECT_EQ(ReadFile(history.SetAside()), before) << c.what;
        EXPECT_NE(history.Note().find(history.SetAside().string()), std::string::npos)
            << c.what << ": " << history.Note();
      } else if (wasFile) {
        EXPECT_EQ(ReadFile(file), before) << c.what;
      }
      // The note is empty only when the store is usable and nothing was set aside; among these
      // rows, only "missing" is such a case.
      EXPECT_EQ(history.Note().empty(), c.usable && !c.setAside)
          << c.what << ": " << history.Note();
      // Browsing goes on: the visit is kept for this run either way.
      history.Visit("https://after.example/", "After", false, kNoon);
      // The visit is held in memory even when the store cannot write to its file.
      EXPECT_EQ(history.size(), 1U) << c.what;
      history.Flush();
      if (!c.usable && wasFile) {
        // An unusable file must not be changed even after a visit and a flush.
        EXPECT_EQ(ReadFile(file), before) << c.what;
      }
    }
    // A usable path now holds this store's own file: reopening gives no note and the one visit
    // written above.
    if (c.usable) {
      History again(file);
      again.Flush();
      EXPECT_EQ(again.Note(), "") << c.what;
      EXPECT_EQ(again.size(), 1U) << c.what;
    }
  }
}

TEST(History, AVisitCountsAsTypedWhenItShowsTheAddressTyped) {
  const struct {
    const char* url;
    const char* typed;
    bool same;
  } cases[] = {
      {"http://news.example/", "http://news.example/", true},
      {"https://news.example/", "http://news.example/", true},  // sent on to https
      {"http://news.example/", "http://news.example", true},
      {"https://www.news.example/", "http://news.example/", true},
      {"https://news.example/", "http://www.news.example/", true},
      {"file:///home/user/page.html", "/home/user/page.html", true},
      {"https://news.example/today", "http://news.example/", false},
      {"https://other.example/", "http://news.example/", false},
      {"https://news.example/", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameTypedAddress(c.url, c.typed), c.same) << c.url << " / " << c.typed;
  }
  TempFolder folder;
  History history(folder / "history.sqlite");
  history.ExpectTyped("http://news.example/");
  // A non-matching address leaves the expectation in place for the next call.
  EXPECT_FALSE(history.TakeTyped("https://other.example/"));
  EXPECT_TRUE(history.TakeTyped("https://news.example/"));
  // Expected once: the next visit of it is a link followed.
  EXPECT_FALSE(history.TakeTyped("https://news.example/"));
}

}  // namespace
}  // namespace velmora
