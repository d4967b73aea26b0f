// The bookmarks store: adding, the same address twice, editing and removing, each written at once
// and read back in the same order; a damaged file kept aside byte for byte and never written
// over; and two stores (two processes) on one file losing nothing of each other's.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Bookmarks.h"
#include "fuzz/BookmarkInvariants.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

using List = std::vector<TitledPage>;

// The files of `folder` whose names start with `prefix`.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
  // directory_iterator is not recursive and yields entries in no set order, so callers only count
  // the matches or use the single one found.
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Only the file name is matched, so with the prefix "bookmarks.xbel.damaged-" the store's own
    // file "bookmarks.xbel" is never counted.
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

// Flattens a list into one string so that a failed comparison prints every entry in order. An
// empty title shows as "[url | ]", so it still differs from a missing entry.
std::string Show(const List& list) {
  std::string shown;
  for (const auto& page : list) shown += "[" + page.url + " | " + page.title + "] ";
  return shown;
}

// One row of the change table: a label for failure messages, the calls to make on a fresh store,
// the list expected afterwards and on reload, and the expected number of notifications.
struct ChangeCase {
  const char* what;
  std::function<void(Bookmarks&)> changes;
  List expected;
  int told;  // how many times the listeners hear of a change
};

TEST(Bookmarks, ChangesAreKeptInOrderAcrossAReload) {
  const ChangeCase cases[] = {
      {"added in order",
       [](Bookmarks& b) {
         // Entries keep the order they were added in, not address order, and an empty title is
         // allowed.
         b.Add("https://b.example/", "Bee");
         b.Add("https://a.example/", "Ay");
         b.Add("file:///home/u/page.html", "");
       },
       {{"https://b.example/", "Bee"},
        {"https://a.example/", "Ay"},
        {"file:///home/u/page.html", ""}},
       3},
      {"the same address twice keeps its place and takes the new title",
       [](Bookmarks& b) {
         b.Add("https://a.example/", "Old");
         b.Add("https://b.example/", "Bee");
         // Adding a kept address again still counts as a change, so three calls give three
         // notifications.
         b.Add("https://a.example/", "New");
       },
       {{"https://a.example/", "New"}, {"https://b.example/", "Bee"}},
       3},
      {"edited in place",
       [](Bookmarks& b) {
         b.Add("https://a.example/", "Ay");
         b.Add("https://b.example/", "Bee");
         b.Add("https://c.example/", "Sea");
         // Edit names the entry by its current address and replaces both its address and its
         // title. That is the fourth notification.
         b.Edit("https://b.example/", {"https://b.example/two", "Bee two"});
       },
       {{"https://a.example/", "Ay"},
        {"https://b.example/two", "Bee two"},
        {"https://c.example/", "Sea"}},
       4},
      {"edited to an address kept already: one bookmark of it, in the edited one's place",
       [](Bookmarks& b) {
         b.Add("https://a.example/", "Ay");
         b.Add("https://b.example/", "Bee");
         b.Add("https://c.example/", "Sea");
         // The entry being edited moves to the address that c already had. c's older entry is
         // dropped, and the edited one stays first, so three entries become two.
         b.Edit("https://a.example/", {"https://c.example/", "Ay as Sea"});
       },
       {{"https://c.example/", "Ay as Sea"}, {"https://b.example/", "Bee"}},
       4},
      {"removed",
       [](Bookmarks& b) {
         b.Add("https://a.example/", "Ay");
         b.Add("https://b.example/", "Bee");
         b.Remove("https://a.example/");
         // Removing an unknown address changes nothing and is not heard: two adds plus one remove
         // give 3.
         b.Remove("https://nowhere.example/");
       },
       {{"https://b.example/", "Bee"}},
       3},
      {"no address, spaces or control characters in it: nothing changes",
       [](Bookmarks& b) {
         b.Add("https://a.example/", "Ay");
         // This Add and every call after it is rejected. The count stays at 1, from the first Add
         // only.
         b.Add("", "Empty");
         b.Add("https://a.example/with space", "Space");
         b.Add("https://a.example/\n", "Line");
         b.Add("https://a.example/\xff", "Not UTF-8");
         b.Edit("https://a.example/", {"", "Gone"});
         b.Edit("https://nowhere.example/", {"https://x.example/", "X"});
       },
       {{"https://a.example/", "Ay"}},
       1},
      {"titles kept as text: markup, other scripts, control characters and broken UTF-8",
       [](Bookmarks& b) {
         b.Add("https://a.example/?q=1&r=<2>", "Tom & Jerry <b>\"quoted\"</b>");
         // Valid multi-byte UTF-8 in a title is kept byte for byte.
         b.Add("https://b.example/", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
         // The tab and the control byte are each replaced by a space, as the expected "Tab here "
         // shows.
         b.Add("https://c.example/", "Tab\there\x01");
         // The stray invalid byte is replaced by a three-byte sequence rather than dropped, so the
         // title stays valid UTF-8.
         b.Add("https://d.example/", "Broken \xff end");
       },
       {{"https://a.example/?q=1&r=<2>", "Tom & Jerry <b>\"quoted\"</b>"},
        {"https://b.example/", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
        {"https://c.example/", "Tab here "},
        {"https://d.example/", "Broken \xef\xbf\xbd end"}},
       4},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh folder. The file sits in a "Velmora" subfolder that does not exist
    // yet, so the first write must create it.
    TempFolder folder;
    const auto file = folder / "Velmora" / "bookmarks.xbel";
    int told = 0;
    {
      Bookmarks bookmarks(file);
      bookmarks.Listen([&told] { ++told; });
      c.changes(bookmarks);
      EXPECT_EQ(Show(bookmarks.List()), Show(c.expected)) << c.what;
      EXPECT_EQ(bookmarks.Note(), "") << c.what;
    }
    EXPECT_EQ(told, c.told) << c.what;
    // A second store on the same path proves that every change was written at once and read back
    // in the same order.
    const Bookmarks again(file);
    EXPECT_EQ(Show(again.List()), Show(c.expected)) << c.what << ": read again";
    EXPECT_EQ(again.Note(), "") << c.what;
  }
}

TEST(Bookmarks, TheUserFileIsInTheDataFolder) {
  TempFolder folder;
  // Points the data folder at the temp folder, so the default store writes nowhere else.
  const testing::ScopedEnvironment data("XDG_DATA_HOME", folder.path().c_str());
  EXPECT_EQ(Bookmarks::UserFile(), folder / "Velmora" / "bookmarks.xbel");
  // The default-constructed store uses UserFile(), and its first Add creates the missing Velmora
  // folder and the file.
  Bookmarks bookmarks;
  EXPECT_TRUE(bookmarks.Add("https://a.example/", "Ay"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Velmora" / "bookmarks.xbel"));
}

TEST(Bookmarks, ADamagedFileIsKeptAsideByteForByteAndNeverWrittenOver) {
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"not XML", "just some words\n"},
      {"another XML document", "<?xml version=\"1.0\"?><opml><body/></opml>"},
      {"not UTF-8",
       "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=\"x\">"
       "<title>\xff\xfe</title></bookmark></xbel>"},
      {"cut short", "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=\"https://a/\">"},
      {"an address twice",
       "<xbel version=\"1.0\"><bookmark href=\"https://a/\"/>"
       "<bookmark href=\"https://a/\"/></xbel>"},
      {"empty", ""},
      {"binary", std::string("\x00\x01\x02\x03xbel\x00", 9)},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const auto file = folder / "bookmarks.xbel";
    WriteFile(file, c.content);
    Bookmarks bookmarks(file);
    // A damaged file loads as an empty list instead of failing.
    EXPECT_TRUE(bookmarks.List().empty()) << c.what;
    const auto aside = FilesStartingWith(folder.path(), "bookmarks.xbel.damaged-");
    // Exactly one copy is made, named with the "damaged-" prefix after the store's own file name.
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(bookmarks.SetAside(), aside[0]) << c.what;
    // The note shown to the user includes the path of the copy, so the user can find it.
    EXPECT_NE(bookmarks.Note().find(aside[0].string()), std::string::npos)
        << c.what << ": " << bookmarks.Note();
    EXPECT_EQ(ReadFile(aside[0]), c.content) << c.what;

    // The first change writes a new, valid file in place of the damaged one and leaves the copy
    // untouched.
    EXPECT_TRUE(bookmarks.Add("https://new.example/", "New")) << c.what;
    EXPECT_EQ(ReadFile(aside[0]), c.content) << c.what << ": kept after a change";
    const Bookmarks again(file);
    EXPECT_EQ(Show(again.List()), Show({{"https://new.example/", "New"}})) << c.what;
    EXPECT_EQ(again.Note(), "") << c.what;
  }
}

TEST(Bookmarks, AFileDamagedByAnotherProgramMeanwhileIsSetAsideAtTheNextChange) {
  TempFolder folder;
  const auto file = folder / "bookmarks.xbel";
  Bookmarks bookmarks(file);
  ASSERT_TRUE(bookmarks.Add("https://a.example/", "Ay"));
  // Another writer breaks the file after the store has read it.
  WriteFile(file, "garbage");
  // Add rereads the file before writing. It finds the damage, sets the file aside and still
  // succeeds.
  EXPECT_TRUE(bookmarks.Add("https://b.example/", "Bee"));
  EXPECT_NE(bookmarks.Note(), "");
  ASSERT_FALSE(bookmarks.SetAside().empty());
  EXPECT_EQ(ReadFile(bookmarks.SetAside()), "garbage");
  // Ay is lost because it lived only in the damaged file; the store does not write back the list
  // it holds in memory.
  EXPECT_EQ(Show(Bookmarks(file).List()), Show({{"https://b.example/", "Bee"}}));
}

TEST(Bookmarks, AFolderWhereTheFileShouldBeIsLeftAlone) {
  TempFolder folder;
  const auto file = folder / "bookmarks.xbel";
  // A directory occupies the file's path, with a file inside it that must survive.
  std::filesystem::create_directory(file);
  WriteFile(file / "inside", "kept");
  Bookmarks bookmarks(file);
  EXPECT_NE(bookmarks.Note(), "");
  // The change cannot be written, so Add reports failure.
  EXPECT_FALSE(bookmarks.Add("https://a.example/", "Ay"));
  EXPECT_TRUE(bookmarks.List().empty()) << "a change that is not kept is not shown either";
  EXPECT_EQ(ReadFile(file / "inside"), "kept");
  // A directory is not moved aside as damaged.
  EXPECT_TRUE(FilesStartingWith(folder.path(), "bookmarks.xbel.damaged-").empty());
}

TEST(Bookmarks, TwoStoresOnOneFileLoseNothingOfEachOther) {
  TempFolder folder;
  const auto file = folder / "bookmarks.xbel";
  Bookmarks first(file);
  Bookmarks second(file);
  int secondTold = 0;
  // Only second has a listener, so its count shows which changes notify it.
  second.Listen([&secondTold] { ++secondTold; });

  ASSERT_TRUE(first.Add("https://a.example/", "Ay"));
  // second was built before first's Add, yet its write keeps Ay. Each change rereads the file and
  // merges into what is there.
  ASSERT_TRUE(second.Add("https://b.example/", "Bee"));
  EXPECT_EQ(Show(second.List()),
            Show({{"https://a.example/", "Ay"}, {"https://b.example/", "Bee"}}));
  // first never held Bee in memory, but the edit works because Edit also starts from the current
  // file.
  ASSERT_TRUE(first.Edit("https://b.example/", {"https://b.example/", "Bee renamed"}));
  ASSERT_TRUE(second.Remove("https://a.example/"));
  // A temporary store reads the file fresh, showing the combined result on disk.
  EXPECT_EQ(Show(Bookmarks(file).List()), Show({{"https://b.example/", "Bee renamed"}}));

  // The first store learns of the second's change when asked.
  EXPECT_TRUE(first.Refresh());
  // Refresh reports true only when the file changed since this store last read it.
  EXPECT_FALSE(first.Refresh()) << "nothing changed since";
  EXPECT_EQ(Show(first.List()), Show({{"https://b.example/", "Bee renamed"}}));
  // second heard only its own Add and Remove; first's writes do not notify it.
  EXPECT_EQ(secondTold, 2);
}

TEST(Bookmarks, ABookmarkOfAnotherProgramIsKeptWhenTheListIsWritten) {
  TempFolder folder;
  const auto file = folder / "bookmarks.xbel";
  WriteFile(file,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">"
            "<bookmark href=\"https://hand.example/\"><title>By hand</title></bookmark></xbel>\n");
  Bookmarks bookmarks(file);
  EXPECT_EQ(bookmarks.Note(), "");
  // The hand-written entry is kept first and the new one is appended after it.
  ASSERT_TRUE(bookmarks.Add("https://a.example/", "Ay"));
  EXPECT_EQ(Show(Bookmarks(file).List()),
            Show({{"https://hand.example/", "By hand"}, {"https://a.example/", "Ay"}}));
}

TEST(Bookmarks, AListenerThatStopsIsNotToldAgain) {
  TempFolder folder;
  Bookmarks bookmarks(folder / "bookmarks.xbel");
  int told = 0;
  // Listen returns an id that Unlisten takes to stop that listener.
  const auto id = bookmarks.Listen([&told] { ++told; });
  bookmarks.Add("https://a.example/", "Ay");
  bookmarks.Unlisten(id);
  bookmarks.Add("https://b.example/", "Bee");
  // Only the Add made before Unlisten was heard.
  EXPECT_EQ(told, 1);
}

// The fuzz target's invariants on the files of its seed corpus and on the inputs that once broke
// one of them.
TEST(Bookmarks, TheInvariantsHoldForFilesOfAnyKind) {
  // Each input is a label for failure messages paired with the file's bytes.
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VELMORA_FUZZ_SEEDS))) {
    inputs.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
  }
  const std::pair<std::string, std::string> found[] = {
      {"a bookmark without an address", "<xbel version=\"1.0\"><bookmark href=\"\"/></xbel>"},
      {"a control character in an address, read from the file",
       "<xbel version=\"1.0\"><bookmark href=\"https://a.example\x0f/\"><title>T</title>"
       "</bookmark></xbel>"},
      {"a carriage return in an address",
       "<xbel version=\"1.0\"><bookmark href=\"https://&#13;a.example/\"/></xbel>"},
      {"a carriage return in a title",
       "<xbel version=\"1.0\"><bookmark href=\"https://a.example/\"><title>Ay &#13; Bee</title>"
       "</bookmark></xbel>"},
      {"the added address kept already",
       "<xbel version=\"1.0\"><bookmark href=\"https://fuzz.example/added?a=1&amp;b=&lt;2>\">"
       "<title>Old</title></bookmark></xbel>"},
  };
  // The listed inputs are checked after every seed file.
  inputs.insert(inputs.end(), std::begin(found), std::end(found));
  for (const auto& [what, input] : inputs) {
    TempFolder folder;
    // CheckBookmarkInvariants returns an empty string when every invariant holds, otherwise a
    // description. Each input gets its own folder.
    EXPECT_EQ(CheckBookmarkInvariants(input, folder.path()), "") << what;
  }
}

}  // namespace
}  // namespace velmora
