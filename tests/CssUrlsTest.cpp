// The url()s of CSS values and the backgrounds of style attributes, through tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/CssUrls.h"

namespace velmora {
namespace {

// Each row gives a CSS value and the URLs CssUrls must return, in the order they appear. The rows
// cover quoting, escapes, comments outside a URL being skipped while comment marks inside one are
// kept, and input that ends early, where what was read so far still counts. A hex escape ends at
// one blank, which is dropped: "\31 23" gives "123".
TEST(CssUrls, Table) {
  const struct {
    // The label printed with a failing row, so the failure names its case.
    const char* what;
    // The value text as it stands after a property's colon; it may hold several layers or
    // functions.
    std::string css;
    // URLs in source order; empty when no url() holds a non-empty URL, as with "url()", "url('')"
    // or a longer name ending in "url(".
    std::vector<std::string> expected;
  } cases[] = {
      {"unquoted", "url(a.png)", {"a.png"}},
      {"any letter case", "URL(A.PNG)", {"A.PNG"}},
      // Quotes.
      {"double and single quotes", "url(\"a b.png\") url('c.png')", {"a b.png", "c.png"}},
      {"blanks around a quoted URL", "url(  \"q.png\"\t)", {"q.png"}},
      {"a parenthesis inside quotes", "url(\"a(1).png\")", {"a(1).png"}},
      {"the other quote inside quotes", "url(\"it's.png\")", {"it's.png"}},
      // Escapes.
      {"an escaped character", "url(a\\(1\\).png) url(\"a\\\"b.png\")", {"a(1).png", "a\"b.png"}},
      {"a hex escape ends at a blank", "url(\"\\31 23.png\")", {"123.png"}},
      {"a hex escape of six digits", "url(\\00e9t\\000e9 .png)", {"\xc3\xa9t\xc3\xa9.png"}},
      {"a hex escape of no character",
       "url(\\0 a.png)",
       {"\xef\xbf\xbd"
        "a.png"}},
      // Comments.
      {"a url() inside a comment is none", "/* url(old.png) */ url(new.png)", {"new.png"}},
      {"a comment between two", "url(a.png)/**/url(b.png)", {"a.png", "b.png"}},
      {"a comment that is not closed", "url(a.png) /* url(b.png)", {"a.png"}},
      {"no comment inside a quoted URL", "url(\"/*x*/.png\")", {"/*x*/.png"}},
      {"no comment inside an unquoted URL", "url(/*x*/a.png) url(b.png)", {"/*x*/a.png", "b.png"}},
      // Several.
      {"layers in order",
       "url(a.png) no-repeat, url('b.png') center, none, url(c.png)",
       {"a.png", "b.png", "c.png"}},
      {"image-set()", "image-set(url(a.png) 1x, url(\"b.png\") 2x)", {"a.png", "b.png"}},
      {"-webkit-image-set()", "-webkit-image-set(url(c.png) 1x)", {"c.png"}},
      {"a gradient and a picture", "linear-gradient(red, blue), url(d.png)", {"d.png"}},
      // What is no url().
      {"the end of a longer name", "myurl(a.png) x-url(b.png) x_url(c.png)", {}},
      {"empty", "url() url('') url(  )", {}},
      {"none", "none", {}},
      // Unterminated input.
      {"no closing parenthesis", "url(a.png", {"a.png"}},
      {"no closing quote", "url(\"a.png", {"a.png"}},
      {"nothing after the parenthesis", "url(", {}},
      {"a backslash at the end", "url(a.png\\", {"a.png\\"}},
  };
  // EXPECT rather than ASSERT, so every row runs and each mismatch is reported under its label.
  for (const auto& c : cases) EXPECT_EQ(CssUrls(c.css), c.expected) << c.what;
}

// Each row gives a whole style attribute; only background and background-image declarations, in
// any letter case, give URLs. A semicolon inside quotes or parentheses does not end a declaration,
// and a colon inside a comment does not split the property name.
TEST(StyleBackgroundUrls, Table) {
  const struct {
    const char* what;
    // The attribute's full text, which may hold several declarations, comments, or none at all.
    std::string style;
    // URLs across all matching declarations, in source order.
    std::vector<std::string> expected;
  } cases[] = {
      {"background and background-image, in any letter case",
       "color:red; background: url(bg.png) no-repeat, url('bg2.png'); "
       "BACKGROUND-IMAGE:url( \"q u.png\" )",
       {"bg.png", "bg2.png", "q u.png"}},
      {"other properties with pictures", "border-image: url(b.png); list-style: url(l.png)", {}},
      {"a ; inside quotes or parentheses ends no declaration",
       "background: url('a;b.png'); background-image: url(data:image/png;base64,AAAA)",
       {"a;b.png", "data:image/png;base64,AAAA"}},
      {"a url() inside another property's string", "content: 'url(x.png)'; background: none", {}},
      {"a comment before the property", "/* hero */ background: url(a.png)", {"a.png"}},
      {"a declaration inside a comment",
       "/* background: url(old.png); */ background-image: url(new.png)",
       {"new.png"}},
      {"a comment with a colon inside the property", "background/* x: y */: url(c.png)", {"c.png"}},
      {"no colon", "background url(a.png)", {}},
      {"nothing", "", {}},
      {"an unterminated quote", "background: url('a.png", {"a.png"}},
  };
  // The label names the failing row, as in the table above.
  for (const auto& c : cases) EXPECT_EQ(StyleBackgroundUrls(c.style), c.expected) << c.what;
}

}  // namespace
}  // namespace velmora
