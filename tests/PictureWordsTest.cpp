// What a page says of its pictures and of itself: each picture's alt text, title and figure
// caption, read from the markup and from the live document's elements alike, and the licence the
// page declares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/ImageCensus.h"
#include "analysis/UrlHelpers.h"

namespace velmora {
namespace {

constexpr const char* kPage = "http://h.example/d/page.html";

// Only the word-bearing fields of a census entry, so each expected row pins url, alt, title and
// caption and nothing else; the defaulted operator== compares them member by member.
struct Words {
  std::string url;
  std::string alt;
  std::string title;
  std::string caption;
  bool operator==(const Words&) const = default;
};

// Lets gtest print a mismatched row as readable text; without it a failing EXPECT_EQ on vectors of
// Words would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Words& w) {
  return out << "{" << w.url << " alt '" << w.alt << "' title '" << w.title << "' caption '"
             << w.caption << "'}";
}

// Keeps census order, so the expected vectors also pin the order in which pictures are found, not
// just which ones.
std::vector<Words> WordsOf(const std::vector<CensusImage>& census) {
  std::vector<Words> out;
  for (const CensusImage& image : census) {
    out.push_back({image.url, image.alt, image.title, image.caption});
  }
  return out;
}

TEST(PictureWords, TheMarkupsAltTitleAndCaption) {
  const std::string d = "http://h.example/d/";
  const std::string longAlt(1000, 'a');
  // Across the table, whitespace runs collapse to one space with the ends trimmed, character
  // references are decoded, markup inside a caption gives only its text, and alt and caption are
  // cut to 400 characters (1000 'a' gives 400, 5000 'w' gives 400).
  const struct {
    const char* what;
    std::string markup;
    std::vector<Words> expected;
  } cases[] = {
      {"alt and title",
       "<img src=a.jpg alt='A red door' title=Door>",
       {{d + "a.jpg", "A red door", "Door", ""}}},
      {"blanks and references",
       "<img src=a.jpg alt='  A\n\t red &amp; blue  '>",
       {{d + "a.jpg", "A red & blue", "", ""}}},
      {"a long alt text is cut",
       "<img src=a.jpg alt='" + longAlt + "'>",
       {{d + "a.jpg", std::string(400, 'a'), "", ""}}},
      {"the caption after the picture",
       "<figure><img src=a.jpg><figcaption>The <em>red</em>\n door</figcaption></figure>",
       {{d + "a.jpg", "", "", "The red door"}}},
      {"the caption before the picture",
       "<figure><figcaption>First &amp; best</figcaption><img src=a.jpg></figure>",
       {{d + "a.jpg", "", "", "First & best"}}},
      {"every picture of the figure, and none outside it",
       "<img src=before.jpg><figure><img src=a.jpg><picture><img src=b.jpg></picture>"
       "<figcaption>Both</figcaption></figure><img src=after.jpg>",
       {{d + "before.jpg", "", "", ""},
        {d + "a.jpg", "", "", "Both"},
        {d + "b.jpg", "", "", "Both"},
        {d + "after.jpg", "", "", ""}}},
      {"the innermost figure's caption",
       "<figure><figure><img src=in.jpg><figcaption>Inner</figcaption></figure>"
       "<img src=out.jpg><figcaption>Outer</figcaption></figure>",
       {{d + "in.jpg", "", "", "Inner"}, {d + "out.jpg", "", "", "Outer"}}},
      {"the first caption of a figure",
       "<figure><img src=a.jpg><figcaption>One</figcaption><figcaption>Two</figcaption></figure>",
       {{d + "a.jpg", "", "", "One"}}},
      {"a caption longer than kept, its words on one line",
       "<figure><img src=a.jpg><figcaption>" + std::string(5000, 'w') + "</figcaption></figure>",
       {{d + "a.jpg", "", "", std::string(400, 'w')}}},
      {"a figure the markup leaves open",
       "<figure><img src=a.jpg><figcaption>Open",
       {{d + "a.jpg", "", "", "Open"}}},
      {"a caption outside any figure is none",
       "<figcaption>Loose</figcaption><img src=a.jpg></figure>",
       {{d + "a.jpg", "", "", ""}}},
      {"a caption with no words",
       "<figure><img src=a.jpg><figcaption> \n </figcaption></figure>",
       {{d + "a.jpg", "", "", ""}}},
      {"a script in the caption is no text",
       "<figure><img src=a.jpg><figcaption>Shown<script>var x='<b>'</script></figcaption>"
       "</figure>",
       {{d + "a.jpg", "", "", "Shown"}}},
      {"an image button's alt text",
       "<input type=image src=go.png alt=Go>",
       {{d + "go.png", "Go", "", ""}}},
      {"a background has no words",
       "<div style='background:url(bg.png)' title=Tip></div>",
       {{d + "bg.png", "", "", ""}}},
  };
  // One resolver serves every case, which is why each expected url starts with the directory d of
  // kPage.
  const ReferenceResolver resolver(kPage);
  for (const auto& c : cases) {
    EXPECT_EQ(WordsOf(CensusFromMarkup(c.markup, resolver)), c.expected) << c.what;
  }
}

TEST(PictureWords, TheLiveDocumentsElementsSayTheSame) {
  const ReferenceResolver resolver(kPage);
  // A live element whose alt and caption carry extra whitespace; the census must trim and collapse
  // them as it does for markup, so '\n  The red\tdoor \n' becomes 'The red door'.
  ImageElement img;
  img.tag = "img";
  img.attributes = {{"src", "a.jpg"}, {"alt", " A  door "}, {"title", "Door"}};
  img.currentUrl = "http://h.example/d/a.jpg";
  img.caption = "\n  The red\tdoor \n";
  // The markup given alongside would give this picture the caption 'Other'; expecting 'The red
  // door' shows the element's own caption is taken over the markup's.
  const std::vector<CensusImage> census =
      TakeCensus({img}, "<figure><img src=a.jpg><figcaption>Other</figcaption></figure>", resolver);
  EXPECT_EQ(WordsOf(census),
            (std::vector<Words>{{"http://h.example/d/a.jpg", "A door", "Door", "The red door"}}));
}

TEST(PictureWords, ThePagesLicence) {
  // Each row pairs markup with the absolute licence expected, or "" where none counts: rel must
  // hold license as a whole token in any case, on a link or anchor with an href whose scheme a
  // page may link to, and the first such element wins.
  const struct {
    const char* what;
    const char* markup;
    const char* licence;
  } rows[] = {
      {"a link", "<head><link rel=license href='/licence.html'></head>",
       "http://h.example/licence.html"},
      {"an anchor among other relations, in capitals",
       "<p><A REL='nofollow License' HREF='https://creativecommons.org/licenses/by/4.0/'>CC</a>",
       "https://creativecommons.org/licenses/by/4.0/"},
      {"the first of two", "<a rel=license href=one.html></a><link rel=license href=two.html>",
       "http://h.example/d/one.html"},
      {"a relation that only starts with the word",
       "<a rel=licenses href=no.html></a><a rel=license href=yes.html></a>",
       "http://h.example/d/yes.html"},
      {"an address no page may link to is none", "<a rel=license href='javascript:alert(1)'></a>",
       ""},
      {"one without an address is passed over",
       "<link rel=license><a rel=license href=yes.html></a>", "http://h.example/d/yes.html"},
      {"an image with the relation is no link", "<img rel=license src=x.png>", ""},
      {"the word alone", "<p>license</p>", ""},
      {"none", "<p>Nothing here</p>", ""},
  };
  const ReferenceResolver resolver(kPage);
  for (const auto& row : rows) {
    EXPECT_EQ(PageLicence(row.markup, resolver), row.licence) << row.what;
  }
}

TEST(PictureWords, TheAnalysisTakesTheLiveLicenceOrFindsItInTheMarkup) {
  const std::string body = "<body><a rel=license href='/markup.html'>CC</a></body>";
  // Licence is left at its default here; since a licence set to "" below yields "" while this
  // yields the body's anchor, the default must mean no live reading was made, and only then is the
  // markup searched.
  PageSnapshot saved{body, kPage, ""};
  EXPECT_EQ(AnalyzePage(saved, WorkFiles::InMemory())->licence, "http://h.example/markup.html");
  PageSnapshot live = saved;
  live.licence = "http://h.example/head-link.html";  // the live read saw the head too
  EXPECT_EQ(AnalyzePage(live, WorkFiles::InMemory())->licence, "http://h.example/head-link.html");
  live.licence = "";  // the live document declares none
  EXPECT_EQ(AnalyzePage(live, WorkFiles::InMemory())->licence, "");
  // A live licence is still filtered: a javascript: address becomes empty, and the markup is not
  // searched in its place.
  live.licence = "javascript:void(0)";
  EXPECT_EQ(AnalyzePage(live, WorkFiles::InMemory())->licence, "");
}

}  // namespace
}  // namespace velmora
