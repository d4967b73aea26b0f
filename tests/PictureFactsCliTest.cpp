// velmora-analyze on a page saved with its pictures: what the page says of each picture (alt text,
// figure caption) and what each picture's file says (its metadata) in --json, the page's licence
// from its head, and saved files named after the creator, the day taken and the alt text.
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <filesystem>
#include <string>

#include "support/AnalyzeRun.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::Analyze;
using testing::CliRun;
using testing::TempFolder;

// A picture of the fuzz target's seeds: 8 x 6 pixels as stored.
std::string Seed(const char* name) {
  return testing::ReadFile(std::string(VELMORA_FUZZ_FOLDER) + "/corpus-picture-facts/" + name);
}

std::string Member(JsonObject* object, const char* name) {
  return json_object_has_member(object, name) ? json_object_get_string_member(object, name)
                                              : "(none)";
}

TEST(VelmoraAnalyzeFacts, ThePagesWordsAndThePicturesMetadata) {
  TempFolder site;
  // A JPEG with EXIF (turned by orientation 6), XMP and IPTC; a PNG and a JPEG without any.
  testing::WriteFile(site / "all.jpg", Seed("01-jpeg-all"));
  testing::WriteFile(site / "bare.png", Seed("06-png-bare"));
  testing::WriteFile(site / "iptc.jpg", Seed("04-jpeg-iptc"));
  testing::WriteFile(site / "page.html",
                     "<html><head><title>Facts</title><link rel=\"license\" href=\"cc.html\">"
                     "</head><body>"
                     "<figure><img src=all.jpg alt=\"Harbour\"><figcaption>The  harbour\n"
                     "</figcaption></figure><img src=bare.png><img src=iptc.jpg alt=\"a/b\">"
                     "</body></html>");
  const CliRun run = Analyze({"--json", "--out", (site / "out").string(), site / "page.html"});
  ASSERT_EQ(run.status, 0) << run.err;
  g_autoptr(JsonParser) parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  JsonObject* root = json_node_get_object(json_parser_get_root(parser));
  EXPECT_EQ(Member(root, "licence"), "file://" + (site / "cc.html").string());
  JsonArray* census = json_object_get_array_member(root, "census");
  ASSERT_EQ(json_array_get_length(census), 3u) << run.out;

  JsonObject* all = json_array_get_object_element(census, 0);
  EXPECT_EQ(json_object_get_int_member(all, "width"), 6) << "shown as turned";
  EXPECT_EQ(json_object_get_int_member(all, "height"), 8);
  EXPECT_EQ(Member(all, "alt"), "Harbour");
  EXPECT_EQ(Member(all, "caption"), "The harbour");
  JsonObject* meta = json_object_get_object_member(all, "meta");
  EXPECT_EQ(Member(meta, "camera"), "Canon EOS 5D");
  EXPECT_EQ(Member(meta, "taken"), "2021-06-05T14:03:09+02:00");
  EXPECT_EQ(Member(meta, "creator"), "Jane Doe");
  EXPECT_EQ(Member(meta, "rights"), "(c) 2021 Jane Doe");
  EXPECT_EQ(Member(meta, "licence"), "https://creativecommons.org/licenses/by/4.0/");
  EXPECT_NEAR(json_object_get_double_member(meta, "latitude"), -33.8599, 1e-9);
  EXPECT_NEAR(json_object_get_double_member(meta, "longitude"), 151.209, 1e-9);

  JsonObject* bare = json_array_get_object_element(census, 1);
  EXPECT_EQ(Member(bare, "alt"), "(none)");
  EXPECT_EQ(Member(bare, "caption"), "(none)");
  EXPECT_EQ(json_object_get_size(json_object_get_object_member(bare, "meta")), 0u);

  JsonObject* iptc =
      json_object_get_object_member(json_array_get_object_element(census, 2), "meta");
  EXPECT_EQ(Member(iptc, "creator"), "Bo");
  EXPECT_EQ(Member(iptc, "taken"), "2019-07-08");
  EXPECT_EQ(json_object_get_size(iptc), 2u);

  // The names of the saved files.
  const CliRun saved =
      Analyze({"--out", (site / "out").string(), "--save", (site / "saved").string(), "--name",
               "{taken} {creator} {alt}", site / "page.html"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  for (const char* name :
       {"2021-06-05 Jane Doe Harbour.jpg", "image.png", "2019-07-08 Bo a_b.jpg"}) {
    EXPECT_TRUE(std::filesystem::exists(site / "saved" / name)) << name << "\n" << saved.out;
  }
}

}  // namespace
}  // namespace velmora
