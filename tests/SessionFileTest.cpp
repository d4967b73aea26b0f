// The session file: several windows written and read back as they were, each kind of damage
// giving no windows with the file kept aside byte for byte (and never written over), and the
// keeper's choice at start between a crash, a normal exit and the setting to start with the pages
// of last time.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/SessionFile.h"
#include "fuzz/SessionInvariants.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Bytes of every value, as the engine's serialised lists hold them.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(SessionFile, SeveralWindowsComeBackAsTheyWere) {
  TempFolder folder;
  const std::vector<Session> sessions = {
      {true,
       {{"https://pages.example/a?q=1&r=\"2\"#top", "A \"quoted\" title \u00e9\u4e2d", AllBytes()},
        {"file:///home/u/page%20one.html", "", ""},
        {"data:text/html,<p>x</p>", "Line\nbreak\ttab\\", std::string(5, '\0')}}},
      {false, {{"http://127.0.0.1:8080/", "Loopback", "x"}}},
      {false, {}},
  };
  for (const Session& session : sessions) {
    SessionFile file(folder / "deep" / "session.json");
    ASSERT_FALSE(file.Write(session));
    SessionFile again(file.File());
    EXPECT_EQ(again.Read(), session) << ReadFile(file.File());
    EXPECT_EQ(again.Note(), "");
    EXPECT_TRUE(again.SetAside().empty());
  }
}

// What the program writes, the next run reads: what is beyond a read's limits is left out or
// cut, never a file that the read sets aside.
TEST(SessionFile, WhatIsTooLargeIsCutSoTheFileStillReads) {
  TempFolder folder;
  SessionFile file(folder / "session.json");
  const std::string longTitle = "\u00e9" + std::string(kMaxSessionTitleBytes, 't');
  Session session{
      true,
      {{"data:text/plain," + std::string(kMaxSessionAddressBytes, 'a'), "Data", "state"},
       {"https://a.example/", longTitle, std::string(kMaxSessionStateBytes + 1, 's')},
       {"https://b.example/\xff", "Bad \xc3 UTF-8", ""}}};
  session.windows.resize(kMaxSessionWindows + 1, SessionWindow{"https://c.example/", "C", "c"});
  ASSERT_FALSE(file.Write(session));

  SessionFile again(file.File());
  const Session read = again.Read();
  EXPECT_EQ(again.Note(), "");
  ASSERT_EQ(read.windows.size(), kMaxSessionWindows);
  EXPECT_EQ(read.windows[0], (SessionWindow{"", "Data", "state"}));
  EXPECT_EQ(read.windows[1].address, "https://a.example/");
  EXPECT_EQ(read.windows[1].title, longTitle.substr(0, kMaxSessionTitleBytes));
  EXPECT_EQ(read.windows[1].state, "");
  EXPECT_EQ(read.windows[2].address, "https://b.example/\ufffd");
  EXPECT_EQ(read.windows[2].title, "Bad \ufffd UTF-8");
  EXPECT_EQ(read.windows.back(), (SessionWindow{"https://c.example/", "C", "c"}));
}

TEST(SessionFile, NoFileIsNoSessionAndNoNote) {
  TempFolder folder;
  SessionFile file(folder / "session.json");
  EXPECT_EQ(file.Read(), Session{});
  EXPECT_EQ(file.Note(), "");
}

// Each kind of damage: no windows, a note, the file kept aside byte for byte, a new one begun.
TEST(SessionFile, ADamagedFileGivesNoWindowsAndIsKeptAsideUntouched) {
  const std::string window = R"({"address":"https://a.example/","title":"A","state":"AAEC"})";
  const struct {
    const char* what;
    std::string text;
  } damaged[] = {
      {"empty", ""},
      {"not JSON", "session: yes"},
      {"cut short", R"({"session":1,"running":true,"windows":[)" + window},
      {"a NUL byte", std::string(R"({"session":1,"running":true,"windows":[]})") + '\0'},
      {"not UTF-8", "{\"session\":1,\"running\":true,\"windows\":[],\"x\":\"\xff\"}"},
      // Found by fuzz_session_file: the parser makes bytes of it that are no UTF-8.
      {"a lone surrogate in an address",
       R"({"session":1,"running":true,"windows":[{"address":"http://a\ud800/","title":"",)"
       R"("state":""}]})"},
      {"a list at the top", "[]"},
      {"another layout", R"({"session":2,"running":true,"windows":[]})"},
      {"layout as text", R"({"session":"1","running":true,"windows":[]})"},
      {"layout missing", R"({"running":true,"windows":[]})"},
      {"running as text", R"({"session":1,"running":"true","windows":[]})"},
      {"windows not a list", R"({"session":1,"running":true,"windows":{}})"},
      {"a window not an object", R"({"session":1,"running":true,"windows":["a"]})"},
      {"address a number",
       R"({"session":1,"running":true,"windows":[{"address":1,"title":"","state":""}]})"},
      {"title missing", R"({"session":1,"running":true,"windows":[{"address":"a","state":""}]})"},
      {"an unknown field", R"({"session":1,"running":true,"windows":[],"more":0})"},
      {"bad base64: a letter outside",
       R"({"session":1,"running":true,"windows":[{"address":"a","title":"","state":"AA*A"}]})"},
      {"bad base64: cut",
       R"({"session":1,"running":true,"windows":[{"address":"a","title":"","state":"AAE"}]})"},
      {"bad base64: padding inside",
       R"({"session":1,"running":true,"windows":[{"address":"a","title":"","state":"A=AA"}]})"},
      {"bad base64: only padding",
       R"({"session":1,"running":true,"windows":[{"address":"a","title":"","state":"===="}]})"},
      {"too many windows", R"({"session":1,"running":true,"windows":[)" +
                               [&] {
                                 std::string list = window;
                                 for (std::size_t i = 1; i <= kMaxSessionWindows; ++i)
                                   list += "," + window;
                                 return list;
                               }() +
                               "]}"},
      {"an absurd title", R"({"session":1,"running":true,"windows":[{"address":"a","title":")" +
                              std::string(kMaxSessionTitleBytes + 1, 't') + R"(","state":""}]})"},
  };
  for (const auto& [what, text] : damaged) {
    SCOPED_TRACE(what);
    TempFolder folder;
    EXPECT_EQ(CheckSessionFileInvariants(text, folder / "session"), "");
    // The note names what was wrong with it as well as where it went.
    SessionFile file(folder / "session.json");
    WriteFile(file.File(), text);
    EXPECT_EQ(file.Read(), Session{});
    EXPECT_NE(file.Note().find("could not be read ("), std::string::npos) << file.Note();
    EXPECT_TRUE(file.SetAside().filename().string().starts_with("session.json.damaged-"));
  }
}

TEST(SessionFile, TwoDamagedFilesInOneSecondAreBothKept) {
  TempFolder folder;
  const std::filesystem::path path = folder / "session.json";
  std::vector<std::filesystem::path> kept;
  for (const std::string text : {"first", "second", "third"}) {
    WriteFile(path, text);
    SessionFile file(path);
    file.Read();
    kept.push_back(file.SetAside());
    EXPECT_EQ(ReadFile(kept.back()), text);
  }
  EXPECT_EQ(ReadFile(kept[0]), "first");
  EXPECT_EQ(ReadFile(kept[1]), "second");
}

// A file that cannot be moved aside (every dated name is taken) stays as it is: no save writes
// over it.
TEST(SessionFile, ADamagedFileThatCannotBeMovedIsNotWrittenOver) {
  TempFolder folder;
  const std::filesystem::path path = folder / "session.json";
  WriteFile(path, "damaged");
  // The names of this second and the next, all taken.
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  for (int second = 0; second < 2; ++second) {
    g_autoptr(GDateTime) then = g_date_time_add_seconds(now, second);
    g_autofree gchar* stamp = g_date_time_format(then, "%Y%m%d-%H%M%S");
    const std::string base = path.string() + ".damaged-" + stamp;
    WriteFile(base, "taken");
    for (int n = 1; n < 100; ++n) WriteFile(base + "-" + std::to_string(n), "taken");
  }
  SessionFile file(path);
  EXPECT_EQ(file.Read(), Session{});
  EXPECT_NE(file.Note().find("cannot be moved aside"), std::string::npos) << file.Note();
  EXPECT_TRUE(file.Write(Session{true, {}}));
  EXPECT_EQ(ReadFile(path), "damaged");
}

TEST(SessionFile, AFolderInItsPlaceIsLeftAloneAndNotReplaced) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "session.json" / "inside");
  SessionFile file(folder / "session.json");
  EXPECT_EQ(file.Read(), Session{});
  EXPECT_NE(file.Note().find("is not a file"), std::string::npos) << file.Note();
  EXPECT_TRUE(file.Write(Session{true, {}}));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "session.json" / "inside"));
}

TEST(SessionFile, TheUsersFileIsInTheDataFolder) {
  TempFolder folder;
  const testing::ScopedEnvironment data("XDG_DATA_HOME", folder.path().string());
  EXPECT_EQ(SessionFile::UserFile(), folder / "Velmora" / "session.json");
}

}  // namespace
}  // namespace velmora
