// The two generated views: the linked source text and the gallery.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/GalleryPage.h"
#include "analysis/SourceLinks.h"
#include "analysis/SourceView.h"

namespace velmora {
namespace {

struct Row {
  std::string url;
  std::string name;
};

// Builds a ListPairs with `linked` in pair 0 and `shown` in pair 1. Each row's URL goes into Links
// and its name into frmList at the same index, so Links[p][i] is always the URL for frmList[p][i].
ListPairs Pairs(const std::vector<Row>& linked, const std::vector<Row>& shown) {
  ListPairs lists;
  for (const Row& r : linked) {
    lists.Links[0].push_back(r.url);
    lists.frmList[0].push_back(r.name);
  }
  for (const Row& r : shown) {
    lists.Links[1].push_back(r.url);
    lists.frmList[1].push_back(r.name);
  }
  return lists;
}

// Fills a CensusImage field by field, moving the strings in. This lets each test build a census
// entry in one call.
CensusImage Picture(std::string url, std::string name, ImageKind kind, int width, int height,
                    std::vector<std::string> alsoAt) {
  CensusImage image;
  image.url = std::move(url);
  image.name = std::move(name);
  image.kind = kind;
  image.width = width;
  image.height = height;
  image.alsoAt = std::move(alsoAt);
  return image;
}

// The cases show that "\r\n" becomes two <BR>, because "\r" and "\n" each count as one break. "&",
// quotes and text that is already escaped pass through unchanged, so "&lt;" stays "&lt;" and is
// not turned into "&amp;lt;".
TEST(EscapeSourceForView, EscapesOnlyLessThanAndLineBreaks) {
  const struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {"", ""},           {"<p>a</p>", "&lt;p>a&lt;/p>"},
      {"a\nb", "a<BR>b"}, {"a\r\nb", "a<BR><BR>b"},
      {"a\rb", "a<BR>b"}, {"&lt; & \" '", "&lt; & \" '"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeSourceForView(c.source), c.expected) << c.source;
}

// Each case writes one source and keeps only what follows the style element. It then compares that
// with the expected run of `<div class=k>` blocks, where each block holds at most linesPerBlock
// breaks.
TEST(SourceViewInBlocks, TheSourceViewCutAfterEveryFewLineBreaks) {
  ListPairs lists;
  // One shown picture, so the last two cases also show that names are linked inside blocks,
  // including a name that is a whole line of its own.
  lists.Links[kShownImagesPair] = {"http://h/a.gif"};
  lists.frmList[kShownImagesPair] = {"a.gif"};
  const struct {
    std::string source;
    std::size_t linesPerBlock;
    std::string blocks;  // after the style
  } cases[] = {
      {"", 2, "<div class=k></div>"},
      {"a\nb\nc", 2, "<div class=k>a<BR>b<BR></div><div class=k>c</div>"},
      // A view never ends with an empty block.
      {"a\nb\n", 2, "<div class=k>a<BR>b<BR></div>"},
      {"a\r\nb", 1, "<div class=k>a<BR></div><div class=k><BR></div><div class=k>b</div>"},
      {"<p>\n<img src=a.gif>", 1,
       "<div class=k>&lt;p><BR></div><div class=k>&lt;img src=<a href='http://h/a.gif'>a.gif</a>>"
       "</div>"},
      {"x\na.gif", 1,
       "<div class=k>x<BR></div><div class=k><a href='http://h/a.gif'>a.gif</a></div>"},
  };
  for (const auto& c : cases) {
    StringSink out;
    // The `{}` is an empty census, so only the list pairs supply names to link.
    WriteSourceViewInBlocks(c.source, lists, {}, out, c.linesPerBlock);
    const std::string view = out.Take();
    // Adding 8 skips the eight characters of "</style>", so the substring starts at the first
    // block.
    const std::size_t style = view.find("</style>");
    ASSERT_TRUE(view.starts_with("<style>") && style != std::string::npos) << view;
    EXPECT_EQ(view.substr(style + 8), c.blocks) << c.source;
  }
  // The limit is inclusive: exactly kLargeSourceBytes is not large, and one byte more is.
  EXPECT_FALSE(IsLargeSource(std::string(kLargeSourceBytes, 'x')));
  EXPECT_TRUE(IsLargeSource(std::string(kLargeSourceBytes + 1, 'x')));
}

// BuildSourceView links every recorded name in one left-to-right pass. Where names overlap, the
// longer name starting at a position wins, and the leftmost name comes first. A name in both pairs
// takes pair 0's URL unless that URL may not be linked, in which case pair 1's is used. "&amp;"
// and "&lt;" in the text are never split, but a name that spans a whole reference is linked.
TEST(BuildSourceView, LinksRecordedNamesInOnePass) {
  const struct {
    std::string name;
    std::string source;
    ListPairs lists;
    std::string expected;
  } cases[] = {
      {"no names", "<img src=x>\r\n", Pairs({}, {}), "&lt;img src=x><BR><BR>"},
      {"the worked example", "<img src=\"img/pic.gif\">\r\n",
       Pairs({}, {{"http://host/img/pic.gif", "pic.gif"}}),
       "&lt;img src=\"img/<a href='http://host/img/pic.gif'>pic.gif</a>\"><BR><BR>"},
      {"every occurrence, also inside longer words", "pic.gif mypic.gif",
       Pairs({}, {{"http://h/pic.gif", "pic.gif"}}),
       "<a href='http://h/pic.gif'>pic.gif</a> my<a href='http://h/pic.gif'>pic.gif</a>"},
      {"the longest name starting at a position wins", "a.gif.gif b.gif",
       Pairs({}, {{"http://h/short", "a.gif"}, {"http://h/long", "a.gif.gif"}}),
       "<a href='http://h/long'>a.gif.gif</a> b.gif"},
      {"a name in both pairs links once, to pair 0's URL", "x.jpg",
       Pairs({{"http://h/big/x.jpg", "x.jpg"}}, {{"http://h/small/x.jpg", "x.jpg"}}),
       "<a href='http://h/big/x.jpg'>x.jpg</a>"},
      {"inserted anchors are never rewritten by later names", "a.gif a",
       Pairs({{"http://h/a.gif", "a.gif"}}, {{"http://h/href", "href"}, {"http://h/a", "a"}}),
       "<a href='http://h/a.gif'>a.gif</a> <a href='http://h/a'>a</a>"},
      {"escapes are never matched", "<BR>\n",
       Pairs({}, {{"http://h/BR", "BR"}, {"http://h/lt", "lt;"}}),
       "&lt;<a href='http://h/BR'>BR</a>><BR>"},
      {"URLs are escaped for their attribute", "a.gif",
       Pairs({}, {{"http://h/a.gif?x=1&y='2'", "a.gif"}}),
       "<a href='http://h/a.gif?x=1&amp;y=&#39;2&#39;'>a.gif</a>"},
      {"a name with < stays escaped inside its link", "<x<y.gif",
       Pairs({}, {{"http://h/x%3Cy.gif", "x<y.gif"}}),
       "&lt;<a href='http://h/x%3Cy.gif'>x&lt;y.gif</a>"},
      {"references that may not be linked stay text", "go.gif evil.gif",
       Pairs({{"javascript:alert(1)", "go.gif"}}, {{"data:text/html,<b>", "evil.gif"}}),
       "go.gif evil.gif"},
      {"pair 1's URL when pair 0's may not be linked", "go.gif",
       Pairs({{"javascript:x()", "go.gif"}}, {{"http://h/go.gif", "go.gif"}}),
       "<a href='http://h/go.gif'>go.gif</a>"},
      {"data images are linked", "d.png", Pairs({}, {{"data:image/png;base64,AA", "d.png"}}),
       "<a href='data:image/png;base64,AA'>d.png</a>"},
      {"empty names change nothing", "abc", Pairs({}, {{"http://h/", ""}}), "abc"},
      {"overlapping names: leftmost first", "ab.gif.gif",
       Pairs({}, {{"http://h/1", "ab.gif"}, {"http://h/2", "b.gif.gif"}}),
       "<a href='http://h/1'>ab.gif</a>.gif"},
      {"never inside a character reference of the page", "it&#039;s &#x27; &amp; #1 amp",
       Pairs({}, {{"http://h/1", "#"}, {"http://h/2", "x27"}, {"http://h/3", "amp"}}),
       "it&#039;s &#x27; &amp; <a href='http://h/1'>#</a>1 <a href='http://h/3'>amp</a>"},
      {"a name that holds a whole reference is linked", "a&amp;b.gif &amp",
       Pairs({}, {{"http://h/a&b.gif", "a&amp;b.gif"}, {"http://h/x", "amp"}}),
       "<a href='http://h/a&amp;b.gif'>a&amp;b.gif</a> &<a href='http://h/x'>amp</a>"},
  };
  // The case name is streamed on failure, so a mismatch says which rule broke.
  for (const auto& c : cases) {
    EXPECT_EQ(BuildSourceView(c.source, c.lists), c.expected) << c.name;
  }
}

TEST(BuildSourceView, LinksTheCensusNamesWhereNeitherPairHoldsThem) {
  const CensusImage lazy = Picture("http://h/big/pier.jpg", "pier.jpg", ImageKind::Lazy, 0, 0,
                                   {"http://h/small/pier-480.jpg"});
  const CensusImage shown = Picture("http://h/other/x.jpg", "x.jpg", ImageKind::Img, 0, 0, {});
  EXPECT_EQ(BuildSourceView("pier.jpg pier-480.jpg x.jpg", Pairs({}, {{"http://h/x.jpg", "x.jpg"}}),
                            {lazy, shown}),
            "<a href='http://h/big/pier.jpg'>pier.jpg</a> "
            "<a href='http://h/small/pier-480.jpg'>pier-480.jpg</a> "
            "<a href='http://h/x.jpg'>x.jpg</a>");
}

TEST(GalleryEntry, FormatAndEscaping) {
  const struct {
    std::string stored;
    std::string expected;
  } cases[] = {
      {"http://host/img/a.gif",
       "<a href='http://host/img/a.gif'><img src='http://host/img/a.gif'></a><BR>"
       "http://host/img/a.gif<BR><BR><BR>"},
      {"https://host/a.gif",
       "<a href='https://host/a.gif'><img src='https://host/a.gif'></a><BR>"
       "https://host/a.gif<BR><BR><BR>"},
      {"HTTP://HOST/A.GIF",
       "<a href='HTTP://HOST/A.GIF'><img src='HTTP://HOST/A.GIF'></a><BR>HTTP://HOST/A.GIF"
       "<BR><BR><BR>"},
      // Only a URL without any scheme gets "http://"; the caption stays as stored.
      {"host/img/a.gif",
       "<a href='http://host/img/a.gif'><img src='http://host/img/a.gif'></a><BR>"
       "host/img/a.gif<BR><BR><BR>"},
      {"http://h/a.gif?x=1&y='><script>",
       "<a href='http://h/a.gif?x=1&amp;y=&#39;&gt;&lt;script&gt;'><img "
       "src='http://h/a.gif?x=1&amp;y=&#39;&gt;&lt;script&gt;'></a><BR>"
       "http://h/a.gif?x=1&amp;y=&#39;&gt;&lt;script&gt;<BR><BR><BR>"},
      {"javascript:alert(1)", "javascript:alert(1)<BR><BR><BR>"},
      {"data:text/html,<script>x</script>",
       "data:text/html,&lt;script&gt;x&lt;/script&gt;<BR><BR><BR>"},
      {"data:image/gif;base64,R0",
       "<a href='data:image/gif;base64,R0'><img src='data:image/gif;base64,R0'></a><BR>"
       "data:image/gif;base64,R0<BR><BR><BR>"},
  };
  // The stored URL is printed on failure, since it is the only input.
  for (const auto& c : cases) EXPECT_EQ(GalleryEntry(c.stored), c.expected) << c.stored;
}

// An empty pair gives an empty page. Otherwise the entries are simply joined in list order, with
// no separator between them.
TEST(BuildGalleryPage, OneLineOfEntriesInListOrder) {
  EXPECT_EQ(BuildGalleryPage({}, {}), "");
  EXPECT_EQ(BuildGalleryPage({"http://h/1.gif", "http://h/2.gif"}, {"1.gif", "2.gif"}),
            GalleryEntry("http://h/1.gif") + GalleryEntry("http://h/2.gif"));
}

// The census only adds pictures the pair does not already show. A picture counts as shown if it
// matches by its own URL, by one of its other addresses, or by the host-rewritten form of a plain
// reference.
TEST(BuildGalleryPage, TheCensusAddsOnlyPicturesThePairDoesNotShow) {
  const std::vector<std::string> links{"http://h/a.gif", "http://files.tarnwick.example/b.gif"};
  const std::vector<std::string> names{"a.gif", "b.gif"};
  const std::string pairOnly = BuildGalleryPage(links, names);
  // Shown already: by its own URL, by another URL of the same picture, by the host-rewritten
  // form of a plain relative reference.
  const std::vector<CensusImage> nothingNew{
      Picture("http://h/a.gif", "a.gif", ImageKind::Img, 0, 0, {}),
      Picture("http://h/a-2x.gif", "a-2x.gif", ImageKind::Srcset, 0, 0, {"http://h/a.gif"}),
      Picture("http://members.tarnwick.example/b.gif", "b.gif", ImageKind::Img, 0, 0, {}),
  };
  // With nothing new in the census, the page must be byte for byte the pair-only page, with no
  // heading added.
  EXPECT_EQ(BuildGalleryPage(links, names, nothingNew), pairOnly);

  // Four new pictures follow. One has a query that needs escaping, one is a background, one is a
  // srcset with only a width, and one is a long data URL with no name.
  std::vector<CensusImage> census = nothingNew;
  census.push_back(
      Picture("http://h/sea.jpg?w=1&h='2'", "sea.jpg", ImageKind::Lazy, 1600, 900, {}));
  census.push_back(Picture("http://h/hero.jpg", "hero.jpg", ImageKind::Background, 0, 0, {}));
  census.push_back(Picture("http://h/wide.jpg", "wide.jpg", ImageKind::Srcset, 1440, 0, {}));
  census.push_back(
      Picture("data:image/png;base64," + std::string(300, 'A'), "", ImageKind::Img, 0, 0, {}));
  const std::string page = BuildGalleryPage(links, names, census);
  const std::string data = "data:image/png;base64," + std::string(300, 'A');
  // Captions name the kind and any size: "(lazy, 1600 × 900)" when both sizes are known, "(srcset,
  // 1440 px wide)" with only a width, and "(background)" with none. The data URL's caption is cut
  // to its first 48 bytes followed by "…".
  EXPECT_EQ(page, pairOnly + std::string(kFurtherImagesHeading) +
                      "<a href='http://h/sea.jpg?w=1&amp;h=&#39;2&#39;'><img "
                      "src='http://h/sea.jpg?w=1&amp;h=&#39;2&#39;'></a><BR>"
                      "http://h/sea.jpg?w=1&amp;h=&#39;2&#39; (lazy, 1600 \u00D7 900)<BR><BR><BR>"
                      "<a href='http://h/hero.jpg'><img src='http://h/hero.jpg'></a><BR>"
                      "http://h/hero.jpg (background)<BR><BR><BR>"
                      "<a href='http://h/wide.jpg'><img src='http://h/wide.jpg'></a><BR>"
                      "http://h/wide.jpg (srcset, 1440 px wide)<BR><BR><BR>"
                      "<a href='" +
                      data + "'><img src='" + data + "'></a><BR>" + data.substr(0, 48) +
                      "\u2026 (img)<BR><BR><BR>");
}

// Where the names stand, found the slow way: at each position the longest name that starts
// there, left to right, a linked name never searched again (for texts without "&").
std::vector<std::pair<std::size_t, std::size_t>> LongestNamesOneByOne(
    std::string_view text, const std::set<std::string>& names) {
  // The reference matcher. At each position it takes the longest name starting there. With no
  // match it steps one byte; with a match it records the half-open span and jumps past it. For
  // example, in "a.gif.gif b.gif" with names {a.gif, a.gif.gif}, position 0 gives (0, 9) and
  // scanning resumes at 9.
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t longest = 0;
    for (const std::string& name : names) {
      if (name.size() > longest && text.substr(at).starts_with(name)) longest = name.size();
    }
    if (longest == 0) {
      ++at;
      continue;
    }
    places.emplace_back(at, at + longest);
    at += longest;
  }
  return places;
}

// Compares PictureNameLinks::Places with the slow matcher above over 60 rounds. Each round adds
// one more random name.
TEST(PictureNameLinks, ManyNamesWithSharedEndsAreFoundAsOneByOne) {
  // Names over a few letters share their ends: the matcher's nodes get many children and long
  // failure chains ("cab" to "kab" share "ab", whose own node has few).
  std::mt19937 random(20231213);
  // Eleven letters and a dot keep the alphabet small, so random names often share prefixes and
  // endings.
  const std::string letters = "abcdefghijk.";
  const auto pick = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += letters[random() % letters.size()];
    return text;
  };
  for (int round = 0; round < 60; ++round) {
    // "ab", "b" and "cab" through "kab" are in every round, so the shared-ending structure is
    // always present.
    std::set<std::string> names = {"ab", "b"};
    for (char c = 'c'; c <= 'k'; ++c) names.insert(std::string(1, c) + "ab");
    // Names are 1 to 6 characters long. The set drops any duplicate a random pick makes.
    for (int i = 0; i < round; ++i) names.insert(pick(1 + random() % 6));
    ListPairs lists;
    for (const std::string& name : names) {
      lists.Links[kShownImagesPair].push_back("http://h/" + name);
      lists.frmList[kShownImagesPair].push_back(name);
    }
    // The fixed tail "jab kab.ab" makes sure the fixed names occur in every text, whatever the
    // random part holds.
    const std::string text = pick(400) + "jab kab.ab";
    const PictureNameLinks links(lists, {});
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const PictureNameLinks::Place& place : links.Places(text)) {
      // Each place's id must map back to exactly the name that its span covers.
      EXPECT_EQ(links.Name(place.id), text.substr(place.begin, place.end - place.begin));
      found.emplace_back(place.begin, place.end);
    }
    // The round and the text are printed so a mismatch can be reproduced.
    EXPECT_EQ(found, LongestNamesOneByOne(text, names)) << "round " << round << ": " << text;
  }
}

}  // namespace
}  // namespace velmora
