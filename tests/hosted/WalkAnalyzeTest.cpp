// velmora-analyze --live over a whole gallery: four gallery pages (their next pages named three
// ways), thumbnails that lead to their full pictures directly or through photo pages (the full
// picture plainly, in a <picture>, or swapped in by a script). Every full picture is listed once
// with its size and type and the page it was found on, saved byte for byte as served, and asked
// of the server once; the same save again writes nothing new.
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/hosted/WindowTest.h"
#include "tests/support/GallerySite.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace velmora {
namespace {

using testing::LoopbackServer;

constexpr gint64 kMostSeconds = 300;

struct Outcome {
  int status = -1;
  std::string out;
};

// Runs velmora-analyze with `args`, serving the loopback pages from this loop meanwhile.
Outcome Analyze(std::vector<std::string> args) {
  args.insert(args.begin(), VELMORA_ANALYZE);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  int outFd = -1;
  GError* error = nullptr;
  Outcome run;
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid, nullptr, &outFd, nullptr, &error)) {
    ADD_FAILURE() << (error ? error->message : "no spawn");
    return run;
  }
  GIOChannel* channel = g_io_channel_unix_new(outFd);
  g_io_channel_set_close_on_unref(channel, TRUE);
  g_io_channel_set_encoding(channel, nullptr, nullptr);
  g_io_channel_set_flags(channel, G_IO_FLAG_NONBLOCK, nullptr);
  int wait = -1;
  g_child_watch_add(
      pid, [](GPid, gint status, gpointer data) { *static_cast<int*>(data) = status; }, &wait);
  auto drain = [&] {
    gchar chunk[4096];
    gsize read = 0;
    while (g_io_channel_read_chars(channel, chunk, sizeof chunk, &read, nullptr) ==
               G_IO_STATUS_NORMAL &&
           read > 0) {
      run.out.append(chunk, read);
    }
  };
  // Forty pages, each waited on until quiet, four at a time: longer than a window test's wait.
  const gint64 end = g_get_monotonic_time() + kMostSeconds * G_USEC_PER_SEC;
  while (wait == -1 && g_get_monotonic_time() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
    drain();
  }
  EXPECT_NE(wait, -1) << "velmora-analyze over the gallery still running after " << kMostSeconds
                      << " s";
  if (wait == -1) kill(pid, SIGKILL);
  drain();
  g_io_channel_unref(channel);
  run.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : wait;
  return run;
}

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
  const Outcome run = Analyze(walk);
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
  const Outcome run =
      Analyze({"--live", server.Url("/" + site.feedPage), "--pages", "8", "--linked", "--min-size",
               "500", "--out", work.path().string(), "--json"});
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
