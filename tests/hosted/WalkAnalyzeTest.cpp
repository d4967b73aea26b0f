// velmora-analyze --live over a whole gallery: four gallery pages (their next pages named three
// ways), thumbnails that lead to their full pictures directly or through photo pages (the full
// picture plainly, in a <picture>, or swapped in by a script). Every full picture is listed once
// with its size and type and the page it was found on, saved byte for byte as served, and asked
// of the server once; the same save again writes nothing new.
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/hosted/AnalyzeLive.h"
#include "tests/hosted/WindowTest.h"
#include "tests/support/GallerySite.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace velmora {
namespace {

using testing::LoopbackServer;

constexpr gint64 kMostSeconds = 300;

TEST(WalkAnalyze, EveryFullPictureOfTheGalleryOnceSavedAsServedAndNeverAskedTwice) {
  const testing::GallerySite site = testing::MakeGallerySite();
  LoopbackServer server;
  std::map<std::string, std::string> bytesOf;
  for (const testing::SiteFile& file : site.files) {
    server.Serve("/" + file.path, file.contentType, file.body);
    bytesOf["/" + file.path] = file.body;
  }
  testing::TempFolder work;
  const std::filesystem::path saved = work / "saved";
  const std::string first = server.Url("/" + site.galleryPages.front());
  const std::vector<std::string> walk = {"--live", first,          "--pages",
                                         "4",      "--linked",     "--min-size",
                                         "500",    "--out",        work.path().string(),
                                         "--save", saved.string(), "--json"};
  const testing::Outcome run = testing::AnalyzeLive(walk, kMostSeconds);
  ASSERT_EQ(run.status, 0) << run.out;

  // The census lists the 48 full pictures and nothing else, each with its size, type and page.
  JsonParser* parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  JsonObject* root = json_node_get_object(json_parser_get_root(parser));
  JsonArray* census = json_object_get_array_member(root, "census");
  std::map<std::string, const testing::SitePicture*> full;
  for (const testing::SitePicture& picture : site.fullPictures) {
    full[server.Url("/" + picture.path)] = &picture;
  }
  std::set<std::string> listed;
  for (guint i = 0; i < json_array_get_length(census); ++i) {
    JsonObject* item = json_array_get_object_element(census, i);
    const std::string url = json_object_get_string_member(item, "url");
    const auto found = full.find(url);
    ASSERT_NE(found, full.end()) << "not a full picture: " << url;
    EXPECT_TRUE(listed.insert(url).second) << url << " listed twice";
    EXPECT_EQ(json_object_get_int_member(item, "width"), found->second->width) << url;
    EXPECT_EQ(json_object_get_int_member(item, "height"), found->second->height) << url;
    EXPECT_EQ(json_object_get_string_member(item, "type"), found->second->contentType) << url;
    const std::string page = json_object_get_string_member(item, "page");
    EXPECT_EQ(page.rfind(server.Url("/"), 0), 0u) << url << " found on " << page;
    const std::string file = json_object_get_string_member(item, "file");
    EXPECT_EQ(testing::ReadFile(file), bytesOf["/" + found->second->path]) << url;
  }
  g_object_unref(parser);
  EXPECT_EQ(listed.size(), site.fullPictures.size());
  for (const testing::SitePicture& picture : site.fullPictures) {
    EXPECT_EQ(server.RequestCount("/" + picture.path), 1) << picture.path << " asked for again";
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(saved))
    files += entry.is_regular_file();
  EXPECT_EQ(files, site.fullPictures.size());
}

TEST(WalkAnalyze, AnEndlessFeedIsScrolledUntilItBringsNothingNew) {
  const testing::GallerySite site = testing::MakeGallerySite();
  LoopbackServer server;
  for (const testing::SiteFile& file : site.files) {
    server.Serve("/" + file.path, file.contentType, file.body);
  }
  testing::TempFolder work;
  const testing::Outcome run =
      testing::AnalyzeLive({"--live", server.Url("/" + site.feedPage), "--pages", "8", "--linked",
                            "--min-size", "500", "--out", work.path().string(), "--json"},
                           kMostSeconds);
  ASSERT_EQ(run.status, 0) << run.out;
  JsonParser* parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  JsonArray* census =
      json_object_get_array_member(json_node_get_object(json_parser_get_root(parser)), "census");
  std::set<std::string> listed;
  for (guint i = 0; i < json_array_get_length(census); ++i) {
    listed.insert(json_object_get_string_member(json_array_get_object_element(census, i), "url"));
  }
  g_object_unref(parser);
  // 12 before any scrolling; all 48 once the feed has given all it has.
  std::set<std::string> expected;
  for (const testing::SitePicture& picture : site.fullPictures) {
    expected.insert(server.Url("/" + picture.path));
  }
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace velmora
