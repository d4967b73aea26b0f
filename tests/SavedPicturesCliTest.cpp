// velmora-analyze --save remembers what it saved: a picture saved before (by its address or its
// bytes) is not saved again unless --again, the files carry where they came from, --index lists
// a run's files, --json says where each picture was saved, and a damaged list is kept aside.
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/AnalyzeRun.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::FilesIn;
using testing::ReadFile;
using testing::WriteFile;

// Reads a sample picture's bytes from the pictures folder under VELMORA_TEST_DATA.
std::string Picture(const std::string& name) {
  return ReadFile(std::string(VELMORA_TEST_DATA) + "/pictures/" + name);
}

// Makes a file: URI with GLib so expected origins and referrers match the addresses the tool
// writes byte for byte; g_autofree frees the C string once it is copied into the returned
// std::string.
std::string FileUri(const std::filesystem::path& path) {
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  return uri;
}

class SavedPicturesCli : public ::testing::Test {
 protected:
  // big.png and elsewhere/same.png hold identical bytes at different addresses, page.html shows
  // big.png plus wide.jpg inlined as a base64 data: URL, and other.html shows only same.png; the
  // later finding by bytes rests on that identical pair.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "site" / "elsewhere");
    WriteFile(dir_ / "site" / "big.png", Picture("big.png"));
    WriteFile(dir_ / "site" / "elsewhere" / "same.png", Picture("big.png"));
    const std::string wide = Picture("wide.jpg");
    g_autofree gchar* base64 =
        g_base64_encode(reinterpret_cast<const guchar*>(wide.data()), wide.size());
    dataUrl_ = "data:image/jpeg;base64," + std::string(base64);
    WriteFile(page(), "<body><img src='big.png'><img src='" + dataUrl_ + "'></body>");
    WriteFile(dir_ / "site" / "other.html", "<body><img src='elsewhere/same.png'></body>");
  }

  std::filesystem::path page() const { return dir_ / "site" / "page.html"; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  // Appends the work folder and the analysed file after the caller's options and passes dir_/data
  // as the data folder, so the list of saved pictures lives in the temporary folder and is shared
  // by every run within one test.
  testing::CliRun Run(std::vector<std::string> args, const std::filesystem::path& analysed) const {
    args.insert(args.end(), {"--out", (dir_ / "work").string(), analysed.string()});
    return testing::Analyze(args, "", nullptr, dir_ / "data");
  }

  testing::TempFolder dir_;
  std::string dataUrl_;
};

TEST_F(SavedPicturesCli, FilesCarryTheirOriginAndTheRunsIndexListsThem) {
  const std::filesystem::path into = dir_ / "saved";
  testing::CliRun run =
      Run({"--save", into.string(), "--index", (dir_ / "list.csv").string()}, page());
  ASSERT_EQ(run.status, 0) << run.err;
  // The data: picture has no file name of its own, so it is saved as image with the extension of
  // its JPEG bytes.
  ASSERT_EQ(FilesIn(into), (std::vector<std::string>{"big.png", "image.jpg"})) << run.out;

  const std::string pageUrl = FileUri(page());
  const struct {
    std::filesystem::path file;
    std::optional<std::string> origin;
  } files[] = {
      {into / "big.png", FileUri(dir_ / "site" / "big.png")},
      {into / "image.jpg", std::nullopt},  // a data: address is never written
  };
  // Both files must carry the page as referrer, while the origin of the data: picture is expected
  // absent, as nullopt rather than an empty value.
  for (const auto& f : files) {
    EXPECT_EQ(testing::ExtendedAttribute(f.file, "user.xdg.origin.url"), f.origin) << f.file;
    EXPECT_EQ(testing::ExtendedAttribute(f.file, "user.xdg.referrer.url"), pageUrl) << f.file;
  }
  // The data: address holds a comma: quoted.
  EXPECT_EQ(ReadFile(dir_ / "list.csv"), "file,url,page\r\n" + (into / "big.png").string() + "," +
                                             FileUri(dir_ / "site" / "big.png") + "," + pageUrl +
                                             "\r\n" + (into / "image.jpg").string() + ",\"" +
                                             dataUrl_ + "\"," + pageUrl + "\r\n");

  // --json says where each picture was saved.
  run = Run({"--json"}, page());
  ASSERT_EQ(run.status, 0) << run.err;
  JsonParser* parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  JsonArray* census =
      json_object_get_array_member(json_node_get_object(json_parser_get_root(parser)), "census");
  // This run saves nothing, yet each census entry, in page order, reports the file the list holds
  // from the earlier run.
  ASSERT_EQ(json_array_get_length(census), 2u);
  EXPECT_EQ(json_object_get_string_member(json_array_get_object_element(census, 0), "saved"),
            (into / "big.png").string());
  EXPECT_EQ(json_object_get_string_member(json_array_get_object_element(census, 1), "saved"),
            (into / "image.jpg").string());
  g_object_unref(parser);

  // The same bytes at another address of another page: saved before, so nothing is written; the
  // index of the run is empty.
  run = Run({"--save", (dir_ / "more").string(), "--index", (dir_ / "more.json").string()},
            dir_ / "site" / "other.html");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("already saved: " + (into / "big.png").string()), std::string::npos)
      << run.out;
  // The index is written even when empty, and as a JSON array: the .json ending chose JSON where
  // list.csv gave CSV.
  EXPECT_EQ(FilesIn(dir_ / "more"), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(dir_ / "more.json"), "[]\n");

  // Once the file is gone, the picture is saved again, and the index says so in JSON.
  std::filesystem::remove(into / "big.png");
  // A record whose file is gone no longer counts, so the same bytes are saved again under the name
  // from this page's address, same.png.
  run = Run({"--save", (dir_ / "more").string(), "--index", (dir_ / "more.json").string()},
            dir_ / "site" / "other.html");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FilesIn(dir_ / "more"), std::vector<std::string>{"same.png"});
  parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_file(parser, (dir_ / "more.json").c_str(), nullptr));
  JsonArray* rows = json_node_get_array(json_parser_get_root(parser));
  ASSERT_EQ(json_array_get_length(rows), 1u);
  JsonObject* row = json_array_get_object_element(rows, 0);
  EXPECT_EQ(json_object_get_string_member(row, "file"), (dir_ / "more" / "same.png").string());
  EXPECT_EQ(json_object_get_string_member(row, "url"),
            FileUri(dir_ / "site" / "elsewhere" / "same.png"));
  EXPECT_EQ(json_object_get_string_member(row, "page"), FileUri(dir_ / "site" / "other.html"));
  g_object_unref(parser);
}

TEST_F(SavedPicturesCli, ADamagedListIsKeptAsideAndSavingGoesOn) {
  // Follows from the data folder that Run passes: dir_/data/Velmora/saved.sqlite.
  const std::filesystem::path store = dir_ / "data" / "Velmora" / "saved.sqlite";
  std::filesystem::create_directories(store.parent_path());
  // Begins with the SQLite header text but continues with filler, so the file looks like a
  // database yet cannot be used as one.
  const std::string damaged = "SQLite format 3" + std::string(200, '\x7f');
  WriteFile(store, damaged);
  testing::CliRun run = Run({"--save", (dir_ / "saved").string()}, page());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("The list of saved pictures was damaged; it was kept as " +
                         store.string() + ".damaged-"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(FilesIn(dir_ / "saved"), (std::vector<std::string>{"big.png", "image.jpg"}));
  std::vector<std::string> aside;
  // The set-aside copy is matched by prefix since its name continues after .damaged- with a part
  // the test does not predict; exactly one must exist and hold the damaged bytes unchanged.
  for (const std::string& name : FilesIn(store.parent_path())) {
    if (name.starts_with("saved.sqlite.damaged-")) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(store.parent_path() / aside[0]), damaged);

  // The new list remembers: the same save again writes nothing; --again writes one more of each.
  run = Run({"--save", (dir_ / "saved").string()}, page());
  EXPECT_EQ(run.status, 0) << run.err;
  // An empty stderr shows the list made in place of the damaged one now opens without any note.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FilesIn(dir_ / "saved"), (std::vector<std::string>{"big.png", "image.jpg"}));
  // With --again each picture is saved once more, the clash settled by ' (1)' before the
  // extension.
  run = Run({"--save", (dir_ / "saved").string(), "--again"}, page());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FilesIn(dir_ / "saved"),
            (std::vector<std::string>{"big (1).png", "big.png", "image (1).jpg", "image.jpg"}));
}

}  // namespace
}  // namespace velmora
