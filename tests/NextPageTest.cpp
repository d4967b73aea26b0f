// The next page of a gallery and the links to photo pages, through tables of markup.
//
// False friends: a "Next article" or a bare "Next" outside a pagination block is no next page
// (a blog post links its next post that way), and inside one only the words of "next" count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/NextPage.h"
#include "analysis/UrlHelpers.h"

namespace velmora {
namespace {

// Table-driven checks of NextPage: each NextCase row gives markup, the page's own URL and the
// expected next page, with an empty string meaning none, and links resolve against base when a row
// sets one. The rows cover rel=next links, pagination blocks read through link text, aria-label,
// title, class or an image's alt, the word for next in several languages, a page number taken from
// the address, and a first page linking to page two. Precedence is checked as well: a usable
// rel=next wins over a pagination block wherever either stands, and a pagination link wins over a
// number in the address. The last test checks PhotoPageLinks, which pairs a picture inside a link
// with the link's target.
struct NextCase {
  const char* name;
  std::string markup;
  std::string pageUrl;
  std::string expected;  // "" when there is no next page
  std::string base = "";
};

// Builds a resolver per row, since rows differ in page URL and base.
void ExpectNextPages(const std::vector<NextCase>& cases) {
  for (const NextCase& c : cases) {
    const ReferenceResolver resolver(c.base.empty() ? c.pageUrl : c.base);
    // value_or turns "no next page" into "" to match those rows. The message prints the page and
    // the markup so a failing row can be found.
    EXPECT_EQ(NextPage(c.markup, c.pageUrl, resolver).value_or(""), c.expected)
        << c.name << "\n  page " << c.pageUrl << "\n  markup " << c.markup;
  }
}

constexpr const char* kGallery = "http://h.example/gallery/";

// rel is read as a token list in any letter case: "nofollow next" counts, nextpage does not. A
// rel=next into the same page, a script, a mailto, or one on a file: page is skipped, and the
// search goes on to the pagination block.
TEST(NextPage, RelNext) {
  ExpectNextPages({
      {"link in the body", "<link rel=\"next\" href=\"/gallery/?page=2\"><p>x", kGallery,
       "http://h.example/gallery/?page=2"},
      {"a with several rels", "<a rel=\"nofollow next\" href=\"p2.html\">2</a>", kGallery,
       "http://h.example/gallery/p2.html"},
      {"any letter case", "<A REL=NEXT HREF='two'>", kGallery, "http://h.example/gallery/two"},
      {"first of two", "<a rel=next href=a></a><a rel=next href=b></a>", kGallery,
       "http://h.example/gallery/a"},
      {"another site is still the next page", "<link rel=next href=\"https://cdn.example/p/2\">",
       kGallery, "https://cdn.example/p/2"},
      {"against the base", "<a rel=next href=\"p2\">", "http://h.example/x/page.html",
       "http://h.example/base/p2", "http://h.example/base/"},
      {"rel=prev is not next", "<a rel=prev href=p0>", kGallery, ""},
      {"rel=nextpage is another word", "<a rel=nextpage href=p0>", kGallery, ""},
      {"the page itself", "<a rel=next href=\"#more\">", kGallery, ""},
      {"a script", "<a rel=next href=\"javascript:go(2)\">", kGallery, ""},
      {"not on the web", "<a rel=next href=\"p2.html\">", "file:///srv/g/p1.html", ""},
      {"inside a comment", "<!-- <link rel=next href=p2> -->", kGallery, ""},
      {"inside a script", "<script>'<a rel=next href=p2>'</script>", kGallery, ""},
      {"unusable, then the pagination",
       "<a rel=next href=\"mailto:a@b\"></a><div class=pagination><a href=p3>Next</a></div>",
       kGallery, "http://h.example/gallery/p3"},
      {"before the pagination",
       "<div class=pagination><a href=p3>Next</a></div><a rel=next href=p2></a>", kGallery,
       "http://h.example/gallery/p2"},
  });
}

// Inside a block marked as pagination, a link counts by its text or arrow, aria-label, title, an
// image's alt, or its own class. A lone single arrow beats double arrows, words beat arrows, and
// Last, previous words and "Next article" never count. Outside a block, after it closes, or under
// a wrapper merely named page, even a bare Next is no next page.
TEST(NextPage, PaginationLinks) {
  ExpectNextPages({
      {"text with an arrow",
       "<div class=\"pagination\"><a href=\"?page=1\">1</a> <b>2</b> <a href=\"n\">Next "
       "»</a></div>",
       kGallery, "http://h.example/gallery/n"},
      {"a reference for the arrow", "<div class=pagination><a href=n>Next&nbsp;&raquo;</a></div>",
       kGallery, "http://h.example/gallery/n"},
      {"aria-label",
       "<nav aria-label=\"Page navigation\"><a href=x aria-label=\"Next\">›</a></nav>", kGallery,
       "http://h.example/gallery/x"},
      {"title", "<ul class=pager><li><a href=y title=\"Next page\">→</a></li></ul>", kGallery,
       "http://h.example/gallery/y"},
      {"the link is the block", "<a class=\"next page-numbers\" href=w>2</a>", kGallery,
       "http://h.example/gallery/w"},
      {"an image's alt", "<div class=paging><a href=z><img src=n.png alt=\"Next\"></a></div>",
       kGallery, "http://h.example/gallery/z"},
      {"older posts", "<div id=page-nav><a href=older>&larr; Newer</a><a href=o>Older posts</a>",
       kGallery, "http://h.example/gallery/o"},
      {"the class around a number",
       "<ul class=pagination><li class=prev><a href=a>«</a><li class=next><a href=b>3</a></ul>",
       kGallery, "http://h.example/gallery/b"},
      {"lone arrows: the single one",
       "<div class=pagination><a href=f>«</a><a href=p>‹</a><a href=2>2</a><a href=s>›</a>"
       "<a href=l>»</a></div>",
       kGallery, "http://h.example/gallery/s"},
      {"lone arrows: only the double", "<div class=pagination><a href=l>«</a><a href=r>»</a>",
       kGallery, "http://h.example/gallery/r"},
      {"words before arrows", "<div class=pagination><a href=r>»</a><a href=n>next</a></div>",
       kGallery, "http://h.example/gallery/n"},
      {"aria-label says last", "<div class=pagination><a href=l aria-label=Last>»</a></div>",
       kGallery, ""},
      {"previous", "<div class=pagination><a href=a>Previous</a><a href=b>Zurück</a></div>",
       kGallery, ""},
      {"next article in a block", "<div class=pagination><a href=a>Next article</a></div>",
       kGallery, ""},
      {"next article outside", "<p><a href=\"/post/2\">Next article</a></p>", kGallery, ""},
      {"next outside a block", "<p><a href=\"/post/2\">Next</a></p>", kGallery, ""},
      {"class next outside a block", "<p><a class=next href=\"/post/2\">2</a></p>", kGallery, ""},
      {"a wrapper called page", "<div id=page><a href=n>Next</a></div>", kGallery, ""},
      {"the block has closed", "<div class=pagination><a href=1>1</a></div><a href=n>Next</a>",
       kGallery, ""},
      {"a block of the page itself", "<div class=pagination><a href=\"#\">Next</a></div>", kGallery,
       ""},
  });
}

TEST(NextPage, WordsOfLanguages) {
  // The last word checks that blanks, a line break and a trailing arrow around the word still
  // count.
  const char* words[] = {"Next",     "NEXT PAGE", "Weiter",     "Nächste", "Suivant",
                         "Suivante", "Siguiente", "Successiva", "Avanti",  "Volgende",
                         "Próxima",  "Seguinte",  "Następna",   "Далее",   "Следующая",
                         "次へ",     "下一页",    "다음",       "Older",   "  next\n›  "};
  std::vector<NextCase> cases;
  for (const char* word : words) {
    // Every word is wrapped in the same nav block and must lead to n.
    cases.push_back({word, std::string("<nav class=pagination><a href=n>") + word + "</a></nav>",
                     kGallery, "http://h.example/gallery/n"});
  }
  ExpectNextPages(cases);
}

// With no usable link, the page's own address gives the next page by adding one to a marked
// number: a page, p or paged query value, a /page/N path, or -N or _N before the extension. For
// example, gallery_9.htm becomes gallery_10.htm, and ?paged=9#top becomes ?paged=10 without the
// fragment. A year, an unmarked number, page 0 and a non-number give none.
TEST(NextPage, NumberInTheAddress) {
  ExpectNextPages({
      {"query page", "", "http://h.example/g?page=2", "http://h.example/g?page=3"},
      {"query p among others", "", "http://h.example/g?cat=5&p=7&x=1",
       "http://h.example/g?cat=5&p=8&x=1"},
      {"query paged", "", "http://h.example/?paged=9#top", "http://h.example/?paged=10"},
      {"path /page/N/", "", "http://h.example/blog/page/2/", "http://h.example/blog/page/3/"},
      {"path /page/N", "", "http://h.example/blog/page/12", "http://h.example/blog/page/13"},
      {"file -N", "", "http://h.example/gallery-2.html", "http://h.example/gallery-3.html"},
      {"file _N", "", "http://h.example/a/gallery_9.htm", "http://h.example/a/gallery_10.htm"},
      {"a year is no page", "", "http://h.example/holiday-2019.html", ""},
      {"a number without a mark", "", "http://h.example/photo2.html", ""},
      {"page 0", "", "http://h.example/g?page=0", ""},
      {"not a number", "", "http://h.example/g?page=two", ""},
      {"pagination first", "<div class=pagination><a href=\"/g?page=9\">Next</a></div>",
       "http://h.example/g?page=2", "http://h.example/g?page=9"},
  });
}

// A first page carries no number, so a link to its own address with page 2 added counts:
// /gallery/page/2/, ?cat=3&page=2 once &amp; is decoded, or photos-2.html for photos.html. A link
// to page 3 does not.
TEST(NextPage, PageOneLinksToPageTwo) {
  ExpectNextPages({
      {"a page folder", "<a href=\"/gallery/page/2/\">2</a>", kGallery,
       "http://h.example/gallery/page/2/"},
      {"a query", "<a href=\"?cat=3&amp;page=2\">2</a>", "http://h.example/list?cat=3",
       "http://h.example/list?cat=3&page=2"},
      {"a file", "<a href=\"photos-2.html\">2</a>", "http://h.example/photos.html",
       "http://h.example/photos-2.html"},
      {"no link to it", "<a href=\"/about\">About</a>", kGallery, ""},
      {"page 3 is no page 2", "<a href=\"/gallery/page/3/\">3</a>", kGallery, ""},
  });
}

TEST(PhotoPageLinks, PicturesInsideLinksToPages) {
  // Only a link that wraps a picture, even through a span, and leads to a page counts. A link
  // straight to an image file, a mailto, a javascript link and a text-only link are skipped. For a
  // srcset, the thumbnail is the largest candidate, l.jpg at 2x, and a target on another site is
  // kept.
  const std::string markup =
      "<a href=\"photo/1\"><img src=\"t1.jpg\"></a>"
      "<a href=\"big.jpg\"><img src=\"t2.jpg\"></a>"
      "<a href=\"mailto:me@h.example\"><img src=\"t3.jpg\"></a>"
      "<a href=\"javascript:show(4)\"><img src=\"t4.jpg\"></a>"
      "<a href=\"https://other.example/p?id=5\"><img srcset=\"s.jpg 1x, l.jpg 2x\"></a>"
      "<a href=\"photo/6\">text only</a><img src=\"t6.jpg\">"
      "<a href=\"/photo/7.HTML\"><span><img src=\"t7.png\"></span></a>";
  // Thumbnails resolve against /g/, while /photo/7.HTML resolves from the site root and keeps its
  // letter case.
  const ReferenceResolver resolver("http://h.example/g/index.html");
  const std::vector<ThumbnailLink> links = PhotoPageLinks(markup, resolver);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"http://h.example/g/t1.jpg", "http://h.example/g/photo/1"},
      {"http://h.example/g/l.jpg", "https://other.example/p?id=5"},
      {"http://h.example/g/t7.png", "http://h.example/photo/7.HTML"},
  };
  // Links are expected in markup order.
  ASSERT_EQ(links.size(), expected.size());
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].thumbnailUrl, expected[i].first) << i;
    EXPECT_EQ(links[i].targetUrl, expected[i].second) << i;
  }
}

}  // namespace
}  // namespace velmora
