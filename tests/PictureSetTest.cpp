// One entry per picture across pages: what pages added one after another make of the set.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/PictureSet.h"
#include "support/CensusPictures.h"

namespace velmora {
namespace {

using testing::Pic;

// Builds an entry from a picture and its other forms. The page stays empty until AddPage stamps
// it.
PictureEntry Entry(CensusImage picture, std::vector<PictureVariant> others = {}) {
  return {std::move(picture), std::move(others)};
}

// Takes the picture by value so the caller's copy keeps its own hash.
CensusImage Hashed(CensusImage picture, std::string hash) {
  picture.contentHash = std::move(hash);
  return picture;
}

// The set as text: "url WxH @page [other WxH, ...]" per entry.
std::vector<std::string> Described(const PictureSet& set) {
  std::vector<std::string> out;
  for (const PictureEntry& entry : set.Entries()) {
    std::string line = entry.picture.url + " " + std::to_string(entry.picture.width) + "x" +
                       std::to_string(entry.picture.height) + " @" + entry.page;
    for (const PictureVariant& other : entry.others) {
      line += " + " + other.url + " " + std::to_string(other.width) + "x" +
              std::to_string(other.height);
    }
    out.push_back(line);
  }
  return out;
}

TEST(PictureSet, PagesJoinTheirPictures) {
  const struct {
    const char* name;
    std::vector<PictureEntry> first;
    std::vector<PictureEntry> second;
    std::vector<std::string> expected;
  } cases[] = {
      {"the same picture on both pages",
       {Entry(Pic("http://h/logo.png", 200, 60))},
       {Entry(Pic("http://h/logo.png", 200, 60)), Entry(Pic("http://h/b.jpg", 800, 600))},
       {"http://h/logo.png 200x60 @p1", "http://h/b.jpg 800x600 @p2"}},
      {"an address written otherwise",
       {Entry(Pic("http://h/a.jpg", 100, 50))},
       {Entry(Pic("HTTP://H:80/a.jpg#top", 100, 50))},
       {"http://h/a.jpg 100x50 @p1"}},
      {"the same bytes, the larger stands where the first stood",
       {Entry(Hashed(Pic("http://h/s.jpg", 100, 50), "x")), Entry(Pic("http://h/c.jpg", 10, 10))},
       {Entry(Hashed(Pic("http://cdn/l.jpg", 400, 200), "x"))},
       {"http://cdn/l.jpg 400x200 @p2 + http://h/s.jpg 100x50", "http://h/c.jpg 10x10 @p1"}},
      {"a picture that joins two",
       {Entry(Pic("http://h/a.jpg", 100, 50)), Entry(Pic("http://h/b.jpg", 300, 150))},
       {Entry(Pic("http://h/c.jpg", 200, 100),
              {{"http://h/a.jpg", 100, 50}, {"http://h/b.jpg", 300, 150}})},
       {"http://h/b.jpg 300x150 @p1 + http://h/a.jpg 100x50 + http://h/c.jpg 200x100"}},
  };
  for (const auto& c : cases) {
    PictureSet set;
    // Pages are added in this order, which decides which page an entry keeps and where it stands.
    set.AddPage(c.first, "p1");
    set.AddPage(c.second, "p2");
    EXPECT_EQ(Described(set), c.expected) << c.name;
  }
}

// AddLinkedPage merges the thumbnail with the entry at index `lead` of the linked page. That entry
// takes the thumbnail's position when it is larger or of unknown size. A smaller target (30x20
// under 150x100) or no lead leaves the two apart, with the linked page's entries appended after.
TEST(PictureSet, LinkedPagesJoinTheThumbnail) {
  const struct {
    const char* name;
    std::vector<PictureEntry> linked;
    std::optional<std::size_t> lead;
    std::vector<std::string> expected;
  } cases[] = {
      {"the full picture stands",
       {Entry(Pic("http://h/logo.png", 200, 60)), Entry(Pic("http://h/full.jpg", 1500, 1000))},
       1,
       {"http://h/full.jpg 1500x1000 @photo + http://h/t.jpg 150x100",
        "http://h/logo.png 200x60 @photo"}},
      {"a smaller picture leaves the thumbnail alone",
       {Entry(Pic("http://h/icon.jpg", 30, 20))},
       0,
       {"http://h/t.jpg 150x100 @gallery", "http://h/icon.jpg 30x20 @photo"}},
      {"a size not known yet",
       {Entry(Pic("http://h/full.jpg"))},
       0,
       {"http://h/full.jpg 0x0 @photo + http://h/t.jpg 150x100"}},
      {"no lead",
       {Entry(Pic("http://h/full.jpg", 1500, 1000))},
       std::nullopt,
       {"http://h/t.jpg 150x100 @gallery", "http://h/full.jpg 1500x1000 @photo"}},
  };
  for (const auto& c : cases) {
    PictureSet set;
    set.AddPage({Entry(Pic("http://h/t.jpg", 150, 100))}, "gallery");
    set.AddLinkedPage(c.linked, "photo", "http://h/t.jpg", c.lead);
    EXPECT_EQ(Described(set), c.expected) << c.name;
  }
}

// FillIn returns whether any entry has `address`, counting both leads and other forms. On a
// redirect the lead keeps its address and the loaded URL joins as another form. Where a form turns
// out larger than the lead (1600x1000 over 800x500), it becomes the lead.
TEST(PictureSet, PicturesLoadedOnTheirOwn) {
  // A thumbnail linking to a picture of unknown size: the link's target stands.
  const PictureEntry linked = Entry(Pic("http://h/full.jpg"), {{"http://h/t.jpg", 150, 100}});
  const struct {
    const char* name;
    PictureEntry entry;
    std::string address;
    CensusImage loaded;
    std::vector<std::string> expected;
  } cases[] = {
      {"the linked picture gets its size",
       linked,
       "http://h/full.jpg",
       Pic("http://h/full.jpg", 1200, 800, "image/jpeg", 5000),
       {"http://h/full.jpg 1200x800 @g + http://h/t.jpg 150x100"}},
      {"a redirect keeps the address linked",
       linked,
       "http://h/full.jpg",
       Pic("http://cdn/f.jpg", 1200, 800),
       {"http://h/full.jpg 1200x800 @g + http://h/t.jpg 150x100 + http://cdn/f.jpg 1200x800"}},
      {"a smaller form of a picture",
       Entry(Pic("http://h/big.jpg", 1600, 1000), {{"http://h/small.jpg", 0, 0}}),
       "http://h/small.jpg",
       Pic("http://h/small.jpg", 400, 250),
       {"http://h/big.jpg 1600x1000 @g + http://h/small.jpg 400x250"}},
      {"a form larger than the one shown",
       Entry(Pic("http://h/mid.jpg", 800, 500), {{"http://h/x.jpg", 0, 0}}),
       "http://h/x.jpg",
       Pic("http://h/x.jpg", 1600, 1000),
       {"http://h/x.jpg 1600x1000 @g + http://h/mid.jpg 800x500"}},
      {"an address no entry has",
       linked,
       "http://h/else.jpg",
       Pic("http://h/else.jpg", 9, 9),
       {"http://h/full.jpg 0x0 @g + http://h/t.jpg 150x100"}},
  };
  for (const auto& c : cases) {
    PictureSet set;
    set.AddPage({c.entry}, "g");
    // Every row except the address that no entry has expects FillIn to succeed.
    EXPECT_EQ(set.FillIn(c.address, c.loaded), c.address != "http://h/else.jpg") << c.name;
    EXPECT_EQ(Described(set), c.expected) << c.name;
  }
}

// OnePerPicture already merged the thumbnail into the full picture, so the set holds one entry.
// FillIn then brings the loaded file's metadata while the alt text from the page stays.
TEST(PictureSet, ThePictureLoadedOnItsOwnBringsItsMetadataAndKeepsTheThumbnailsWords) {
  CensusImage thumbnail = Pic("http://h/t.jpg", 150, 100);
  thumbnail.alt = "Harbour";
  CensusImage full = Pic("http://h/full.jpg", 0, 0);
  PictureSet set;
  set.AddPage(OnePerPicture({thumbnail, full}, {{"http://h/t.jpg", "http://h/full.jpg"}}), "g");
  CensusImage loaded = Pic("http://h/full.jpg", 1200, 800, "image/jpeg", 5000);
  loaded.meta.creator = "Jane Doe";
  loaded.meta.taken = "2021-06-05";
  ASSERT_TRUE(set.FillIn("http://h/full.jpg", loaded));
  ASSERT_EQ(set.Size(), 1u);
  EXPECT_EQ(set.Entries()[0].picture.url, "http://h/full.jpg");
  EXPECT_EQ(set.Entries()[0].picture.meta, loaded.meta);
  EXPECT_EQ(set.Entries()[0].picture.alt, "Harbour");
}

// UnchangedBefore(v) counts the leading entries untouched since version v. Worked example:
// appending c leaves 2 unchanged. Growing b to 40x40 changes entry 1, so only 1 is left. Measured
// at the current version, all 3 count.
TEST(PictureSet, VersionsSayWhereTheChangeBegan) {
  PictureSet set;
  set.AddPage({Entry(Pic("http://h/a.jpg", 10, 10)), Entry(Pic("http://h/b.jpg", 20, 20))}, "p");
  const std::uint64_t version = set.Version();
  EXPECT_EQ(set.UnchangedBefore(version), 2u);
  set.AddPage({Entry(Pic("http://h/c.jpg", 30, 30))}, "q");
  EXPECT_EQ(set.UnchangedBefore(version), 2u);
  set.AddPage({Entry(Pic("http://h/b.jpg", 40, 40))}, "r");
  EXPECT_EQ(set.UnchangedBefore(version), 1u);
  EXPECT_EQ(set.Entries()[1].picture.width, 40);
  EXPECT_EQ(set.Entries()[1].page, "p");  // the address was found there first
  EXPECT_EQ(set.UnchangedBefore(set.Version()), 3u);
}

}  // namespace
}  // namespace velmora
