// What the Images grid shows and says of a picture: caption, name, credit, tooltip and the
// words a screen reader reads, through tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/PictureCaptions.h"
#include "support/CensusPictures.h"

namespace velmora {
namespace {

using testing::Pic;

PictureEntry Entry(CensusImage picture, std::string page = "") {
  PictureEntry entry{std::move(picture), {}};
  entry.page = std::move(page);
  return entry;
}

// A creator gives the credit "by …" while a licence alone gives none; a cleared name on a data:
// address reads "inline picture", on an http address the whole address; bytes join the caption
// only when given.
TEST(PictureCaptions, CaptionNameAndCredit) {
  CensusImage credited = Pic("http://h/a/tower.jpg", 800, 1200, "image/jpeg", 35 * 1024);
  credited.meta.creator = "Ann Smith";
  CensusImage licensedOnly = Pic("http://h/b.png", 10, 10, "image/png");
  licensedOnly.meta.licence = "CC BY 4.0";
  // The caption is just GIF: zero width and height leave out the size part, and no bytes were
  // given.
  CensusImage inlined = Pic("data:image/gif;base64,R0lGOD", 0, 0, "image/gif");
  inlined.name.clear();
  // Width without height shows as "320 px wide"; with no type given the caption has nothing more.
  CensusImage nameless = Pic("http://h/", 320, 0);
  nameless.name.clear();
  const struct {
    CensusImage picture;
    const char* caption;
    const char* name;
    const char* credit;
  } rows[] = {
      {credited, "800 \u00d7 1200 \u00b7 JPEG \u00b7 35 KB", "tower.jpg", "by Ann Smith"},
      {licensedOnly, "10 \u00d7 10 \u00b7 PNG", "b.png", ""},
      {inlined, "GIF", "inline picture", ""},
      {nameless, "320 px wide", "http://h/", ""},
      {Pic("http://h/what"), "size unknown", "what", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CaptionText(row.picture), row.caption) << row.picture.url;
    EXPECT_EQ(ShownName(row.picture), row.name) << row.picture.url;
    EXPECT_EQ(CreditText(row.picture.meta), row.credit) << row.picture.url;
  }
}

// Values are escaped (&, <, >), other addresses follow the address in <small>, the analysed page's
// licence appears only for entries with no page of their own, and Saved as comes last when a path
// is given.
TEST(PictureCaptions, TooltipListsEveryFactEscapedWithOtherAddressesAndTheSavedFile) {
  CensusImage tower = Pic("http://h/p/tower.jpg?a=1&b=<2>", 800, 1200, "image/jpeg");
  tower.alt = "Fish & <chips>";
  tower.meta.creator = "Ann Smith";
  tower.meta.licence = "https://licence.test/by";
  PictureEntry withOthers = Entry(tower);
  withOthers.others = {{"http://h/p/tower-320.jpg", 320, 480}};
  // The prefix plus 400 'A's runs past 300 bytes, so the tooltip keeps the first 300 bytes and
  // appends an ellipsis.
  const std::string longAddress = "data:image/png;base64," + std::string(400, 'A');
  // The 300th byte is inside an "é": the cut comes before it, never inside.
  std::string accented = "http://h/" + std::string(290, 'a');
  for (int i = 0; i < 10; ++i) accented += "\u00e9";
  const struct {
    PictureEntry entry;
    const char* savedAs;
    std::string expected;
  } rows[] = {
      {withOthers, "/home/u/Pictures/tower & co.jpg",
       "<b>Address</b> http://h/p/tower.jpg?a=1&amp;b=&lt;2&gt;\n"
       "<small>http://h/p/tower-320.jpg</small>\n"
       "<b>Found on</b> http://h/p/\n"
       "<b>Size</b> 800 \u00d7 1200\n<b>Type</b> JPEG\n"
       "<b>Alt text</b> Fish &amp; &lt;chips&gt;\n"
       "<b>Page licence</b> https://page.test/licence\n"
       "<b>Creator</b> Ann Smith\n<b>Licence</b> https://licence.test/by\n"
       "<b>Saved as</b> /home/u/Pictures/tower &amp; co.jpg"},
      // Found on another page: its own page, not the analysed page's licence.
      {Entry(Pic("http://h/q/b.png"), "http://h/q/2.html"), "",
       "<b>Address</b> http://h/q/b.png\n<b>Found on</b> http://h/q/2.html\n<b>Type</b> PNG"},
      {Entry(Pic(longAddress)), "",
       "<b>Address</b> " + longAddress.substr(0, 300) +
           "\u2026\n<b>Found on</b> http://h/p/\n<b>Type</b> PNG\n"
           "<b>Page licence</b> https://page.test/licence"},
      {Entry(Pic(accented)), "",
       "<b>Address</b> " + accented.substr(0, 299) +
           "\u2026\n<b>Found on</b> http://h/p/\n<b>Page licence</b> https://page.test/licence"},
  };
  // The analysed page and its licence are the same for every row; savedAs is empty where no Saved
  // as line is expected.
  for (const auto& row : rows) {
    EXPECT_EQ(TooltipMarkup(row.entry, "http://h/p/", "https://page.test/licence", row.savedAs),
              row.expected)
        << row.entry.picture.url;
  }
}

// Alt text is chosen before caption, caption before title; a 0 × 0 size is left out, width alone
// reads "px wide", bytes are never spoken, a creator adds "by …", and a picture with nothing known
// says nothing.
TEST(PictureCaptions, SpokenDescriptionSaysWhatThePictureShows) {
  CensusImage tower = Pic("http://h/tower.jpg", 800, 1200, "image/jpeg", 2048);
  tower.alt = "The tower";
  tower.caption = "Seen from the river";
  tower.title = "Tower";
  CensusImage captioned = Pic("http://h/river.webp", 0, 0, "image/webp");
  captioned.caption = "Seen from the river";
  captioned.title = "River";
  CensusImage titled = Pic("http://h/t.png", 64, 0, "image/png");
  titled.title = "Logo";
  titled.meta.creator = "Ann Smith";
  const struct {
    CensusImage picture;
    bool saved;
    const char* expected;
  } rows[] = {
      {tower, false, "The tower, 800 \u00d7 1200, JPEG"},
      {tower, true, "The tower, 800 \u00d7 1200, JPEG, saved"},
      {captioned, false, "Seen from the river, WebP"},
      {titled, false, "Logo, 64 px wide, PNG, by Ann Smith"},
      {Pic("http://h/unknown"), false, ""},
  };
  // Each picture is wrapped with no page of its own; the saved flag adds ", saved" at the end.
  for (const auto& row : rows) {
    EXPECT_EQ(SpokenDescription(Entry(row.picture), row.saved), row.expected) << row.picture.url;
  }
}

}  // namespace
}  // namespace velmora
