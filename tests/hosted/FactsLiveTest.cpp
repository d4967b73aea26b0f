// What velmora-analyze --live --json tells of each picture of a loopback page: the page's words
// (alt text, figure caption), what the picture's file says (EXIF, XMP, IPTC metadata), its size
// as shown (a photograph turned by its EXIF orientation stands upright), and the page's licence.
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <map>
#include <string>
#include <vector>

#include "tests/hosted/AnalyzeLive.h"
#include "tests/hosted/WindowTest.h"
#include "tests/support/FactsSite.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace velmora {
namespace {

using testing::LoopbackServer;

// Returns "(none)" for an absent member, so a missing member and an expected empty value compare
// as the same text; the `text` lambda below maps empty expectations to "(none)" for that reason.
std::string StringMember(JsonObject* object, const char* name) {
  return json_object_has_member(object, name) ? json_object_get_string_member(object, name)
                                              : "(none)";
}

TEST(FactsLive, EveryPictureWithWhatThePageAndItsFileSay) {
  const testing::FactsSite site = testing::MakeFactsSite();
  LoopbackServer server;
  for (const testing::SiteFile& file : site.files) {
    // Every file of the site is served at "/" plus its path, so the URLs the program reports can
    // be rebuilt below from the same paths with server.Url.
    server.Serve("/" + file.path, file.contentType, file.body);
  }
  testing::TempFolder work;
  const testing::Outcome run = testing::AnalyzeLive(
      {"--live", server.Url("/" + site.page), "--out", work.path().string(), "--json"}, 120);
  ASSERT_EQ(run.status, 0) << run.out;

  g_autoptr(JsonParser) parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  JsonObject* root = json_node_get_object(json_parser_get_root(parser));
  // The page's licence is expected as the absolute loopback URL of the site's licence file, not as
  // the relative path the site holds.
  EXPECT_EQ(StringMember(root, "licence"), server.Url("/" + site.licence));
  JsonArray* census = json_object_get_array_member(root, "census");
  // Records keyed by their absolute URL; a census that lists one URL twice collapses to one key,
  // so the count check below also fails on duplicates.
  std::map<std::string, JsonObject*> items;
  for (guint i = 0; i < json_array_get_length(census); ++i) {
    JsonObject* item = json_array_get_object_element(census, i);
    items[json_object_get_string_member(item, "url")] = item;
  }
  ASSERT_EQ(items.size(), site.pictures.size()) << run.out;

  for (const testing::FactsPicture& picture : site.pictures) {
    SCOPED_TRACE(picture.path);
    const auto found = items.find(server.Url("/" + picture.path));
    ASSERT_NE(found, items.end()) << run.out;
    JsonObject* item = found->second;
    // Width and height are the size as shown, so for a photograph turned by its EXIF orientation
    // the expected values are already swapped against the stored pixels.
    EXPECT_EQ(json_object_get_int_member(item, "width"), picture.width);
    EXPECT_EQ(json_object_get_int_member(item, "height"), picture.height);
    EXPECT_EQ(StringMember(item, "type"), picture.contentType);
    EXPECT_EQ(StringMember(item, "alt"), picture.alt);
    EXPECT_EQ(StringMember(item, "caption"), picture.caption);
    ASSERT_TRUE(json_object_has_member(item, "meta"));
    JsonObject* meta = json_object_get_object_member(item, "meta");
    const PictureMeta& want = picture.meta;
    const auto text = [&](const char* name, const std::string& value) {
      EXPECT_EQ(StringMember(meta, name), value.empty() ? "(none)" : value) << name;
    };
    text("camera", want.camera);
    text("taken", want.taken);
    text("creator", want.creator);
    text("rights", want.rights);
    text("licence", want.licence);
    // Coordinates must be present exactly when the expectation has a value, and are compared
    // within 1e-6 because they are read as doubles.
    for (const auto& [name, value] :
         {std::pair{"latitude", want.latitude}, {"longitude", want.longitude}}) {
      ASSERT_EQ(json_object_has_member(meta, name), value.has_value()) << name;
      if (value) {
        EXPECT_NEAR(json_object_get_double_member(meta, name), *value, 1e-6) << name;
      }
    }
    // Without any expected metadata the "meta" object must hold no members at all, which also
    // catches names the checks above do not ask for.
    if (want.Empty()) {
      EXPECT_EQ(json_object_get_size(meta), 0u) << "nothing is said of a picture without metadata";
    }
  }
}

}  // namespace
}  // namespace velmora
