// The store of saved pictures: made when missing, finding what was saved by address and by bytes
// while the file is there, and a file that is no store of ours kept aside untouched (or, written
// by a newer version, left alone), with saving still possible.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/SavedPictures.h"
#include "support/ScopedEnvironment.h"
#include "support/SqliteFiles.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::MakeDatabase;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Makes the store's file a copy of a test file of tests/data/saved-pictures/.
std::function<void(const std::filesystem::path&)> Copy(const std::string& name) {
  return [name](const std::filesystem::path& file) {
    std::filesystem::copy_file(std::filesystem::path(VELMORA_TEST_DATA) / "saved-pictures" / name,
                               file);
  };
}

// The files of the store's folder whose names start with `prefix`.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

TEST(SavedPictures, WhatIsFoundAfterSaving) {
  TempFolder folder;
  const std::filesystem::path picture = folder / "harbour.jpg";
  const std::filesystem::path other = folder / "boat.png";
  WriteFile(picture, "jpeg bytes");
  WriteFile(other, "png bytes");
  const std::string dataUrl = "data:image/png;base64," + std::string(3000, 'A');
  SavedPictures store = SavedPictures::Open(folder / "store" / "saved.sqlite");
  ASSERT_TRUE(store.Usable()) << store.Note();
  EXPECT_EQ(store.Note(), "");
  EXPECT_TRUE(std::filesystem::exists(folder / "store" / "saved.sqlite"));
  ASSERT_TRUE(store.Record({"https://pics.example/a.jpg", "aaaa", picture, "https://p.example/"}));
  ASSERT_TRUE(store.Record({dataUrl, "dddd", other, "https://p.example/"}));
  // An older record of the same picture, whose file is gone.
  ASSERT_TRUE(store.Record({"https://pics.example/b.png", "bbbb", folder / "gone.png", "", 1000}));

  const struct {
    std::string address;
    std::string hash;
    std::optional<std::filesystem::path> found;
  } cases[] = {
      {"https://pics.example/a.jpg", "", picture},
      {"", "aaaa", picture},
      {"https://pics.example/elsewhere.jpg", "aaaa", picture},  // the same bytes
      {"https://pics.example/A.jpg", "", std::nullopt},         // paths keep their case
      {dataUrl, "", other},
      {dataUrl.substr(0, dataUrl.size() - 1) + "B", "", std::nullopt},
      {"https://pics.example/b.png", "bbbb", std::nullopt},  // its file is gone
      {"", "", std::nullopt},
  };
  // A second store on the same file (another window, the command line) sees the same.
  SavedPictures second = SavedPictures::Open(folder / "store" / "saved.sqlite");
  for (SavedPictures* s : {&store, &second}) {
    for (const auto& c : cases) {
      const std::optional<SavedPicture> found = s->Find(c.address, c.hash);
      EXPECT_EQ(found ? std::optional(found->file) : std::nullopt, c.found)
          << c.address.substr(0, 40) << " " << c.hash;
    }
  }
  const std::optional<SavedPicture> found = second.ForAddress("https://pics.example/a.jpg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->page, "https://p.example/");
  EXPECT_EQ(found->contentHash, "aaaa");
  EXPECT_GT(found->time, 1000);

  // Saved again elsewhere: the latest file is the answer; once it goes, the one before.
  const std::filesystem::path again = folder / "harbour (1).jpg";
  WriteFile(again, "jpeg bytes");
  ASSERT_TRUE(second.Record({"https://pics.example/a.jpg", "aaaa", again, "", found->time + 5}));
  EXPECT_EQ(store.ForAddress("https://pics.example/a.jpg")->file, again);
  std::filesystem::remove(again);
  EXPECT_EQ(store.ForContent("aaaa")->file, picture);
}

TEST(SavedPictures, AFileThatIsNoStoreOfOursIsKeptAsideAndANewOneBegun) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    bool setAside;  // else left as it is
    bool usable;    // a store to remember in afterwards
    const char* note;
  } cases[] = {
      {"missing", [](const std::filesystem::path&) {}, false, true, ""},
      {"empty", [](const std::filesystem::path& f) { WriteFile(f, ""); }, false, true, ""},
      {"text", [](const std::filesystem::path& f) { WriteFile(f, "my notes, not a database\n"); },
       true, true, "was damaged; it was kept as"},
      {"cut short",
       [](const std::filesystem::path& f) {
         MakeDatabase(f, "CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(20000));");
         std::filesystem::resize_file(f, 5000);
       },
       true, true, "was damaged"},
      {"another schema",
       [](const std::filesystem::path& f) { MakeDatabase(f, "CREATE TABLE bookmarks(url);"); },
       true, true, "was damaged"},
      {"our name, other columns",
       [](const std::filesystem::path& f) {
         MakeDatabase(f, "CREATE TABLE saved(url); PRAGMA user_version = 1;");
       },
       true, true, "was damaged"},
      {"from a newer version",
       [](const std::filesystem::path& f) {
         MakeDatabase(f, "CREATE TABLE saved2(everything); PRAGMA user_version = 7;");
       },
       false, false, "newer version"},
      {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
       false, false, "not remembered"},
      // Found by the fuzzer: our table's name, a column whose name and type are garbled (the
      // index no longer agrees with the table, which a quick check does not see).
      {"a garbled column", Copy("mangled-column.sqlite"), true, true, "was damaged"},
      // Found by the fuzzer: a file format SQLite may read but must not write.
      {"a file format for reading only", Copy("unknown-write-version.sqlite"), false, false,
       "not remembered"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::filesystem::path file = folder / "saved.sqlite";
    c.make(file);
    const bool existed = std::filesystem::is_regular_file(file);
    const std::string before = existed ? ReadFile(file) : "";

    SavedPictures store = SavedPictures::Open(file);
    EXPECT_NE(store.Note().find(c.note), std::string::npos) << c.what << ": " << store.Note();
    EXPECT_EQ(store.Note().empty(), std::string(c.note).empty()) << c.what;
    EXPECT_EQ(store.Usable(), c.usable) << c.what;
    const std::vector<std::filesystem::path> aside =
        FilesStartingWith(folder.path(), "saved.sqlite.damaged-");
    if (c.setAside) {
      ASSERT_EQ(aside.size(), 1u) << c.what;
      EXPECT_EQ(store.SetAside(), aside[0]) << c.what;
      EXPECT_EQ(ReadFile(aside[0]), before) << c.what << ": kept byte for byte";
      EXPECT_NE(store.Note().find(aside[0].string()), std::string::npos) << store.Note();
    } else {
      EXPECT_TRUE(aside.empty()) << c.what;
      if (existed && !c.usable) {
        EXPECT_EQ(ReadFile(file), before) << c.what << ": left alone";
      }
    }

    // Remembering works where there is a store, and is refused (not thrown) where there is none.
    WriteFile(folder / "kept.png", "png");
    EXPECT_EQ(store.Record({"http://h.example/kept.png", "cccc", folder / "kept.png", ""}),
              c.usable)
        << c.what;
    EXPECT_EQ(store.ForContent("cccc").has_value(), c.usable) << c.what;
    // And the next run finds the same store without a word.
    if (c.usable) {
      SavedPictures next = SavedPictures::Open(file);
      EXPECT_EQ(next.Note(), "") << c.what;
      EXPECT_TRUE(next.ForAddress("http://h.example/kept.png")) << c.what;
    }
  }
}

TEST(SavedPictures, TheUsersStoreIsInTheDataFolder) {
  TempFolder folder;
  testing::ScopedEnvironment data("XDG_DATA_HOME", folder.path().string());
  WriteFile(folder / "p.gif", "gif");
  {
    SavedPictures store = SavedPictures::OpenForUser();
    ASSERT_TRUE(store.Record({"http://h.example/p.gif", "", folder / "p.gif", ""}));
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Velmora" / "saved.sqlite"));
  EXPECT_TRUE(SavedPictures::OpenForUser().ForAddress("http://h.example/p.gif"));
  // Its folder cannot be made: nothing is remembered, and that is said.
  WriteFile(folder / "blocked", "a file");
  testing::ScopedEnvironment blocked("XDG_DATA_HOME", (folder / "blocked").string());
  SavedPictures none = SavedPictures::OpenForUser();
  EXPECT_FALSE(none.Usable());
  EXPECT_NE(none.Note().find("not remembered"), std::string::npos) << none.Note();
}

TEST(SavedPictures, TheHashOfAFileIsTheHashOfItsBytes) {
  TempFolder folder;
  const struct {
    std::string bytes;
    const char* sha256;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(200000, 'a'),
       "2287d207f24a941ff3b56c04c8a25ad56b63e3023207b3bb5b4ac0c9869d74be"},  // several reads
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    WriteFile(folder / "f", cases[i].bytes);
    EXPECT_EQ(ContentHashOfFile(folder / "f"), cases[i].sha256) << i;
  }
  EXPECT_EQ(ContentHashOfFile(folder / "missing"), "");
}

}  // namespace
}  // namespace velmora
