// The facts of a picture as the viewer's pane and the grid's tooltip list them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/PictureAbout.h"

namespace velmora {
namespace {

// Joins each fact as label=value followed by a semicolon, so a whole list compares as one string
// and any missing, extra or reordered fact shows in the mismatch.
std::string Listed(const std::vector<PictureFact>& facts) {
  std::string text;
  for (const PictureFact& fact : facts) text += fact.label + "=" + fact.value + ";";
  return text;
}

TEST(PictureAboutTest, ListsWhatIsKnownAndNothingElse) {
  PictureEntry turned;
  turned.picture.url = "http://a.test/p/tower.jpg";
  turned.picture.width = 800;
  turned.picture.height = 1200;
  turned.picture.type = "image/jpeg";
  // 35 * 1024 = 35840 bytes, which the expected list shows as "35 KB".
  turned.picture.bytes = 35 * 1024;
  turned.picture.alt = "The tower";
  turned.picture.caption = "Seen from the river";
  // With orientation 6 the expected Size keeps 800 × 1200 and adds the stored size with width and
  // height swapped: "(stored 1200 × 800)".
  turned.picture.meta.orientation = 6;
  turned.picture.meta.camera = "Canon EOS 5D";
  turned.picture.meta.taken = "2021-06-05T14:03:09";
  turned.picture.meta.latitude = 48.85837;
  turned.picture.meta.longitude = -2.5;
  turned.picture.meta.creator = "Ann Smith";

  PictureEntry stripped;
  stripped.picture.url = "http://a.test/p/plain.png";
  stripped.picture.width = 640;
  stripped.picture.height = 480;
  // A page of its own makes Found on that page instead of the analysed page, and the expected row
  // then has no Page licence fact.
  stripped.page = "http://a.test/p/2.html";

  PictureEntry unknown;
  unknown.picture.url = "http://a.test/lazy.webp";
  // Height stays unset, so Size reads "1440 px wide"; no type is set, yet Type reads WebP,
  // matching the address's extension.
  unknown.picture.width = 1440;

  const struct {
    const PictureEntry& entry;
    std::string expected;
  } rows[] = {
      {turned,
       "Address=http://a.test/p/tower.jpg;Found on=http://a.test/p/;"
       "Size=800 \u00d7 1200 (stored 1200 \u00d7 800);Type=JPEG;Bytes=35 KB;Alt text=The tower;"
       "Caption=Seen from the river;Page licence=https://licence.test/by;"
       "Camera=Canon EOS 5D;Taken=2021-06-05T14:03:09;Position=48.858370, -2.500000;"
       "Creator=Ann Smith;"},
      // Found on another page: that page's licence is not the analysed page's.
      {stripped,
       "Address=http://a.test/p/plain.png;Found on=http://a.test/p/2.html;"
       "Size=640 \u00d7 480;Type=PNG;"},
      {unknown,
       "Address=http://a.test/lazy.webp;Found on=http://a.test/p/;Size=1440 px wide;Type=WebP;"
       "Page licence=https://licence.test/by;"},
  };
  // Every entry is listed against the same analysed page and licence; an entry with an empty page
  // falls back to that page for Found on.
  for (const auto& row : rows) {
    EXPECT_EQ(Listed(FactsAbout(row.entry, "http://a.test/p/", "https://licence.test/by")),
              row.expected);
  }
}

// PositionText gives an empty string until both latitude and longitude are set, then prints each
// with six decimals, joined by a comma and a space.
TEST(PictureAboutTest, PositionNeedsBothHalves) {
  PictureMeta meta;
  meta.latitude = -33.8688;
  EXPECT_EQ(PositionText(meta), "");
  meta.longitude = 151.2093;
  EXPECT_EQ(PositionText(meta), "-33.868800, 151.209300");
}

}  // namespace
}  // namespace velmora
