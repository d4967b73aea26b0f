// Choosing pictures: tracking pixels, the filter, the orders and one entry per picture, through
// tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/PictureEntries.h"
#include "analysis/PictureTypes.h"
#include "analysis/UrlHelpers.h"
#include "support/CensusPictures.h"

namespace velmora {
namespace {

using testing::Pic;

// Builds entries from the census alone, with no thumbnail links, so only shared bytes and alsoAt
// addresses can merge pictures here.
std::vector<PictureEntry> Entries(const std::vector<CensusImage>& pictures) {
  return OnePerPicture(pictures);
}

// The URLs of the chosen entries, in order.
std::vector<std::string> Chosen(const std::vector<PictureEntry>& entries,
                                const PictureFilter& filter, PictureOrder order) {
  std::vector<std::string> urls;
  // ChoosePictures returns indices into `entries`, not copies, so each index is looked up again to
  // read the URL in the chosen order.
  for (std::size_t i : ChoosePictures(entries, filter, order)) {
    urls.push_back(entries[i].picture.url);
  }
  return urls;
}

// The table shows that 1x1 counts as a pixel but 1x300 does not, so one side of 1 is not enough.
// "Pixel.GIF" matches whatever its case and with a query, but "pixelated-art" does not, so the
// name must match whole. The host "pixel.example.com" and any subdomain of doubleclick.net match,
// but "notdoubleclick.net" does not, so hosts match only at a label boundary.
TEST(LooksLikeTrackingPixel, SizesNamesAndHosts) {
  const struct {
    CensusImage picture;
    bool expected;
  } cases[] = {
      {Pic("http://h/a.gif", 1, 1), true},
      {Pic("http://h/line.gif", 1, 300), false},
      {Pic("http://h/img/Pixel.GIF?id=4"), true},
      {Pic("http://h/spacer.gif"), true},
      {Pic("http://h/pixelated-art.png"), false},
      {Pic("https://pixel.example.com/p.png"), true},
      {Pic("https://stats.g.doubleclick.net/r/collect?v=1"), true},
      {Pic("https://notdoubleclick.net/photo.jpg"), false},
      {Pic("https://trackers.example/photo.jpg"), false},
  };
  for (const auto& c : cases) {
    // The URL is streamed into the failure message so that a failing row can be told apart.
    EXPECT_EQ(LooksLikeTrackingPixel(c.picture), c.expected) << c.picture.url;
  }
}

// The aggregate fields are filled in order: minimum width, minimum height, type set, text to
// contain, a flag that drops tracking pixels, and (in later tests) withCreator.
TEST(PictureFilter, Table) {
  const std::vector<PictureEntry> entries = Entries({
      Pic("http://h/big.jpg", 1200, 800, "image/jpeg"),
      Pic("http://h/icon.png", 32, 32, "image/png"),
      Pic("http://h/unknown-size.webp"),
      Pic("http://cdn.example/Wide.GIF", 800, 200),
      Pic("http://h/t/pixel.gif", 1, 1),
  });
  // Builds the type set as a bitset indexed by each PictureType's enum value, the same indexing
  // PictureTypeOf's results are tested against.
  const auto types = [](std::initializer_list<PictureType> list) {
    std::bitset<kPictureTypeCount> set;
    for (PictureType t : list) set.set(static_cast<std::size_t>(t));
    return set;
  };
  const struct {
    PictureFilter filter;
    std::vector<std::string> expected;
  } cases[] = {
      {{}, {"big.jpg", "icon.png", "unknown-size.webp", "Wide.GIF", "pixel.gif"}},
      {{100, 100, {}, "", false}, {"big.jpg", "Wide.GIF"}},
      {{400, 400, {}, "", false}, {"big.jpg"}},
      {{0, 1, {}, "", false}, {"big.jpg", "icon.png", "Wide.GIF", "pixel.gif"}},
      {{0, 0, types({PictureType::Gif, PictureType::Webp}), "", false},
       {"unknown-size.webp", "Wide.GIF", "pixel.gif"}},
      {{0, 0, types({PictureType::Other}), "", false}, {}},
      {{0, 0, {}, "CDN.EXAMPLE", false}, {"Wide.GIF"}},
      {{0, 0, {}, "", true}, {"big.jpg", "icon.png", "unknown-size.webp", "Wide.GIF"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const std::string& url : Chosen(entries, c.filter, PictureOrder::Page)) {
      names.push_back(url.substr(url.rfind('/') + 1));
    }
    EXPECT_EQ(names, c.expected) << c.filter.minWidth << "x" << c.filter.minHeight << " "
                                 << c.filter.types << " '" << c.filter.contains << "'";
  }
  // A default-constructed filter must report that it chooses everything.
  EXPECT_TRUE(PictureFilter{}.ChoosesAll());
}

// Worked areas: 1 is 100, 3 is 20x5=100, 4 is 900, 5 is 5x20=100, and 2 is 0x0, which is unknown.
// Area order therefore gives 4 first, then 1, 3 and 5 tied in page order, and 2 last. Bytes order
// gives 3 (900), then 1 and 5 (500 each, in page order), then 4 (100), then 2 (0). In type order,
// 4 has no MIME type but its ".jpg" address makes it JPEG, so it follows 2. The table puts JPEG
// before PNG before GIF.
TEST(ChoosePictures, OrdersAreStableAndPutUnknownSizesLast) {
  const std::vector<PictureEntry> entries = Entries({
      Pic("http://h/1.png", 10, 10, "image/png", 500),
      Pic("http://h/2.jpg", 0, 0, "image/jpeg", 0),
      Pic("http://h/3.gif", 20, 5, "image/gif", 900),
      Pic("http://h/4.jpg", 30, 30, "", 100),
      Pic("http://h/5.png", 5, 20, "image/png", 500),
  });
  const struct {
    PictureOrder order;
    std::vector<std::string> expected;
  } cases[] = {
      {PictureOrder::Page, {"1", "2", "3", "4", "5"}},
      {PictureOrder::Area, {"4", "1", "3", "5", "2"}},
      {PictureOrder::Bytes, {"3", "1", "5", "4", "2"}},
      {PictureOrder::Type, {"2", "4", "1", "5", "3"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> numbers;
    for (const std::string& url : Chosen(entries, {}, c.order)) numbers.push_back(url.substr(9, 1));
    EXPECT_EQ(numbers, c.expected) << PictureOrderName(c.order);
    // Each order's name must map back to the same order.
    EXPECT_EQ(PictureOrderNamed(PictureOrderName(c.order)), c.order);
  }
  // "size" is not an order name, so lookup gives nullopt rather than a default.
  EXPECT_EQ(PictureOrderNamed("size"), std::nullopt);
}

// A picture at `url` whose file gives the creator, licence and time taken.
CensusImage Described(std::string url, std::string creator, std::string licence,
                      std::string taken = "") {
  // A fixed 640x480 JPEG, so that only the metadata differs between these pictures.
  CensusImage picture = Pic(std::move(url), 640, 480, "image/jpeg");
  picture.meta.creator = std::move(creator);
  picture.meta.licence = std::move(licence);
  picture.meta.taken = std::move(taken);
  return picture;
}

// The withCreator case keeps pictures whose metadata has a creator or a licence. It drops
// "rights.jpg", even though it has a rights text and an alt naming a person. With withCreator set,
// "none" matches the address of "none.jpg" but nothing is kept, so both conditions must hold.
// "TINY" matching "tiny-creator.jpg" shows `contains` ignoring case here too.
TEST(PictureFilter, WithCreatorLetsThroughWhatTheFileCredits) {
  CensusImage rightsOnly = Described("http://h/rights.jpg", "", "");
  rightsOnly.meta.rights = "(c) Someone";
  rightsOnly.alt = "by Ann Smith";
  const std::vector<PictureEntry> entries = Entries({
      Described("http://h/both.jpg", "Ann Smith", "https://creativecommons.org/licenses/by/4.0/"),
      Described("http://h/creator.jpg", "Ann Smith", ""),
      Described("http://h/licence.jpg", "", "CC BY-SA 4.0"),
      Described("http://h/none.jpg", "", ""),
      rightsOnly,
      Described("http://h/tiny-creator.jpg", "Bob", ""),
  });
  const struct {
    PictureFilter filter;
    std::vector<std::string> expected;
  } cases[] = {
      {{0, 0, {}, "", false, false},
       {"both.jpg", "creator.jpg", "licence.jpg", "none.jpg", "rights.jpg", "tiny-creator.jpg"}},
      {{0, 0, {}, "", false, true}, {"both.jpg", "creator.jpg", "licence.jpg", "tiny-creator.jpg"}},
      {{0, 0, {}, "TINY", false, true}, {"tiny-creator.jpg"}},
      {{0, 0, {}, "none", false, true}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const std::string& url : Chosen(entries, c.filter, PictureOrder::Page)) {
      names.push_back(url.substr(url.rfind('/') + 1));
    }
    EXPECT_EQ(names, c.expected) << c.filter.withCreator << " '" << c.filter.contains << "'";
    // For these rows, with zero sizes and no types, ChoosesAll is true exactly when neither
    // withCreator nor `contains` narrows the choice.
    EXPECT_EQ(c.filter.ChoosesAll(), !c.filter.withCreator && c.filter.contains.empty());
  }
}

TEST(TakenMilliseconds, ReadsTheFormsOfIso8601AFileGives) {
  // One day in milliseconds: 86,400 s times 1,000.
  constexpr std::int64_t kDay = 86'400'000;
  const struct {
    const char* taken;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"1970-01-01T00:00:00", 0},
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-02", kDay},
      {"1970-01-01T01:00:00+01:00", 0},
      {"1970-01-01T01:00:00+0100", 0},
      {"1970-01-01T01:00:00+01", 0},
      {"1969-12-31T23:00:00-01:00", 0},
      {"1970-01-01 00:00:01.5", 1'500},
      {"1970-01-01T00:00:01,25", 1'250},
      {"1970-01-01T00:01", 60'000},
      {"1970-01-01T00:01+00:00", 60'000},
      {"  1970-01-01T00:00:00  ", 0},
      {"1970", 0},
      {"1970-02", 31 * kDay},
      {"1969-12-31", -kDay},
      {"2000-03-01", 11'017 * kDay},  // after a leap day of a year that divides by 400
      {"2021-06-05T14:03:09", 1'622'901'789'000},
      {"0001-01-01", -62'135'596'800'000},
      {"2021-02-29", std::nullopt},
      {"2020-02-30", std::nullopt},
      {"2021-13-01", std::nullopt},
      {"2021-06-05T24:00:00", std::nullopt},
      {"2021-06-05T14:60", std::nullopt},
      {"2021-06-05T14", std::nullopt},
      {"2021-06-05T", std::nullopt},
      {"2021-06-05T14:03:09+02:", std::nullopt},
      {"2021-06-05T14:03:09+24:00", std::nullopt},
      {"2021-06-05T14:03:09Zoo", std::nullopt},
      {"2021-06-05T14:03:09.", std::nullopt},
      {"2021:06:05 14:03:09", std::nullopt},
      {"2021-06T14:00", std::nullopt},
      {"2021Z", std::nullopt},
      {"0000-01-01", std::nullopt},
      {"21-06-05", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TakenMilliseconds(c.taken), c.expected) << c.taken;
}

// Worked example: 3 is 13:03:09-02:00, which is 15:03:09 UTC, so it comes after 7 at 14:03:09.5.
// Entries 1 and 6 are the same instant and stay in page order. The empty time of 2 and the
// unparseable time of 5 both go last, in page order.
TEST(ChoosePictures, TakenOrdersByTimeOldestFirstUnknownLastTiesInPageOrder) {
  const std::vector<PictureEntry> entries = Entries({
      Described("http://h/1.jpg", "", "", "2021-06-05T14:03:09"),
      Described("http://h/2.jpg", "", "", ""),
      Described("http://h/3.jpg", "", "", "2021-06-05T13:03:09-02:00"),  // 15:03 UTC
      Described("http://h/4.jpg", "", "", "1965-07-01"),
      Described("http://h/5.jpg", "", "", "not a time"),
      Described("http://h/6.jpg", "", "", "2021-06-05T14:03:09Z"),  // the same time as 1
      Described("http://h/7.jpg", "", "", "2021-06-05T14:03:09.500"),
  });
  const struct {
    PictureFilter filter;
    std::vector<std::string> expected;
  } cases[] = {
      {{}, {"4", "1", "6", "7", "3", "2", "5"}},
      {{0, 0, {}, "", false, true}, {}},
      {{0, 0, {}, "h/3", false, false}, {"3"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> numbers;
    for (const std::string& url : Chosen(entries, c.filter, PictureOrder::Taken)) {
      numbers.push_back(url.substr(9, 1));
    }
    EXPECT_EQ(numbers, c.expected) << "'" << c.filter.contains << "'";
  }
  EXPECT_EQ(PictureOrderName(PictureOrder::Taken), "taken");
  // Lookup by name ignores case, while the name itself is lowercase.
  EXPECT_EQ(PictureOrderNamed("TAKEN"), PictureOrder::Taken);
}

// Each merged entry stands at the position of its first member, and its lead is the larger
// picture. "thumbs/a" (0) yields to "full/a" (3) there. A link to "full/b", which is not in the
// census, still gives "full/b" as the lead, with width 0 and the thumbnail as its other.
// "thumbs/c" links to a smaller picture and so stays separate. The link from a thumbnail that is
// not on the page is ignored.
TEST(OnePerPicture, SameBytesSharedAddressesAndLinkedThumbnailsAreOneEntry) {
  std::vector<CensusImage> census = {
      Pic("http://h/thumbs/a.jpg", 150, 100),    // 0: links to full/a.jpg (in census)
      Pic("http://h/logo.png", 120, 40),         // 1: same bytes as 4
      Pic("http://h/thumbs/b.jpg", 150, 100),    // 2: links to full/b.jpg (not in census)
      Pic("http://h/full/a.jpg", 1500, 1000),    // 3
      Pic("http://cdn/logo.png", 120, 40),       // 4
      Pic("http://h/thumbs/c.jpg", 600, 400),    // 5: links to a smaller picture
      Pic("http://h/c-small.jpg", 60, 40),       // 6
      Pic("http://h/srcset-1600.jpg", 1600, 0),  // 7
      Pic("http://h/srcset-640.jpg", 640, 427),  // 8: one of 7's candidates
  };
  // The chained assignment gives 1 and 4 the same hash, which is what merges the two logo
  // addresses.
  census[1].contentHash = census[4].contentHash = ContentHash("logo bytes");
  // These alsoAt addresses name picture 8 among others. The table expects 640 to be listed before
  // 320, although alsoAt lists 320 first.
  census[7].alsoAt = {"http://h/srcset-320.jpg", "http://h/srcset-640.jpg"};
  const std::vector<ThumbnailLink> links = {
      {"http://h/thumbs/a.jpg", "http://h/full/a.jpg"},
      {"http://h/thumbs/b.jpg", "http://h/full/b.jpg"},
      {"http://h/thumbs/c.jpg", "http://h/c-small.jpg"},
      {"http://h/not-on-page.jpg", "http://h/full/x.jpg"},
  };
  const std::vector<PictureEntry> entries = OnePerPicture(census, links);
  std::vector<std::string> described;
  for (const PictureEntry& entry : entries) {
    std::string line = entry.picture.url + " " + std::to_string(entry.picture.width);
    for (const PictureVariant& other : entry.others) line += " | " + other.url;
    described.push_back(line);
  }
  EXPECT_EQ(described, (std::vector<std::string>{
                           "http://h/full/a.jpg 1500 | http://h/thumbs/a.jpg",
                           "http://h/logo.png 120 | http://cdn/logo.png",
                           "http://h/full/b.jpg 0 | http://h/thumbs/b.jpg",
                           "http://h/thumbs/c.jpg 600",
                           "http://h/c-small.jpg 60",
                           "http://h/srcset-1600.jpg 1600 | http://h/srcset-640.jpg | "
                           "http://h/srcset-320.jpg",
                       }));
  // The lead taken from the link target has no census entry of its own, and its kind still equals
  // the thumbnail's.
  EXPECT_EQ(entries[2].picture.kind, census[2].kind);
  // The table shows each other named by width when its width is known and differs from the lead's
  // ("150 w", "640 w"). It shows a file name for the same-width logo and for the 320 form of
  // unknown size. An entry with no others gives "".
  EXPECT_EQ(AlsoText(entries[0]), "also 150 w");
  EXPECT_EQ(AlsoText(entries[1]), "also logo.png");
  EXPECT_EQ(AlsoText(entries[3]), "");
  EXPECT_EQ(AlsoText(entries[5]), "also 640 w, srcset-320.jpg");
}

// Lookup treats the host and scheme without regard to case, writes a blank as %20 and drops the
// default port 443. It also finds a picture by its alsoAt address. Port 8080 and a query string
// both make a different address, and "" finds nothing.
TEST(EntryWithAddress, FindsThePictureByAnyOfItsAddressesAsABrowserWritesThem) {
  CensusImage large = Pic("http://h/img/large.jpg", 800, 600);
  large.alsoAt = {"http://h/img/small.jpg"};
  const std::vector<PictureEntry> entries =
      Entries({Pic("https://h/a%20b.png"), large, Pic("http://h:8080/x/c.gif")});
  const struct {
    const char* link;
    std::optional<std::size_t> entry;
  } cases[] = {
      {"https://h/a%20b.png", 0},
      {"https://H/a b.png", 0},        // host case, a blank the engine encodes
      {"HTTPS://h:443/a%20b.png", 0},  // the default port
      {"http://h/img/small.jpg", 1},   // another address of the picture
      {"http://h/img/large.jpg", 1},
      {"http://h:8080/x/c.gif", 2},
      {"http://h/x/c.gif", std::nullopt},  // another port is another server
      {"http://h/img/large.jpg?v=2", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryWithAddress(entries, c.link), c.entry) << c.link;
}

TEST(ThumbnailLinks, PicturesInsideLinksToImageFiles) {
  const ReferenceResolver resolver("https://h.example/gallery/");
  const std::string markup =
      "<a href='full/a.JPG?size=big'><img src='thumbs/a.jpg' alt=A></a>"
      "<a href='story.html'><img src='b.jpg'></a>"
      "<a href=\"/full/c.png\"><span><IMG SRC=\"data:image/gif;base64,R0lGOD\" "
      "data-src=\"thumbs/c.jpg\"></span></a>"
      "<img src='after-the-link.jpg'>"
      "<a href='self.png'><img src='self.png'></a>";
  std::vector<std::string> pairs;
  // Only links whose target looks like an image file count: the uppercase ".JPG" with a query
  // counts and "story.html" does not. The image may sit deeper inside the link and be written `IMG
  // SRC`. Where src is a data: URL, data-src supplies the thumbnail. An img outside any link, and
  // a link to the very picture it holds, give no pair.
  for (const ThumbnailLink& link : ThumbnailLinks(markup, resolver)) {
    pairs.push_back(link.thumbnailUrl + " -> " + link.targetUrl);
  }
  EXPECT_EQ(pairs, (std::vector<std::string>{
                       "https://h.example/gallery/thumbs/a.jpg -> "
                       "https://h.example/gallery/full/a.JPG?size=big",
                       "https://h.example/gallery/thumbs/c.jpg -> https://h.example/full/c.png",
                   }));
}

}  // namespace
}  // namespace velmora
