// The names of saved pictures and the folder of a page's pictures, through tables.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SaveNames.h"
#include "support/CensusPictures.h"

namespace velmora {
namespace {

using testing::Pic;

TEST(NamePattern, ParseErrors) {
  // Parse must either give a pattern with an empty error or none with the error filled; unknown or
  // wrongly cased fields and empty or blank patterns are refused, while '{ {} }{1}', with no known
  // field name in its braces, is accepted.
  const struct {
    std::string pattern;
    bool valid;
  } cases[] = {
      {"{name}", true},    {"{n}-{w}x{h}.{ext}", true},
      {"{ {} }{1}", true}, {"{nmae}", false},
      {"", false},         {"  ", false},
      {"{Name}", false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(NamePattern::Parse(c.pattern, error).has_value(), c.valid) << c.pattern;
    EXPECT_EQ(error.empty(), c.valid) << c.pattern << ": " << error;
  }
}

TEST(NamePattern, NamesAreSafeFileNamesWithTheExtensionOfTheBytes) {
  const std::string longName(1000, 'x');
  // Every case numbers the picture 7; the table shows the bytes' type picks the extension
  // (photo.jpg sent as image/webp gives photo.webp), %20 decodes but %2F and %00 stay, slashes
  // become _, control bytes vanish, a name of only dots falls back to image, and with no extension
  // known none is added.
  const struct {
    std::string pattern;
    CensusImage picture;
    std::string title;
    std::string expected;
  } cases[] = {
      {"{name}", Pic("http://h/a/photo.jpg", 0, 0, "image/webp"), "", "photo.webp"},
      {"{name}", Pic("http://h/a/Holiday%20photo.JPG"), "", "Holiday photo.JPG"},
      {"{name}", Pic("data:image/png;base64,iVBOR"), "", "image.png"},
      {"{n}-{name}", Pic("http://h/x.gif", 0, 0, "image/gif"), "", "7-x.gif"},
      {"{host}_{w}x{h}.{ext}", Pic("https://CDN.Example:8443/p?id=1", 640, 480, "image/png"), "",
       "cdn.example_640x480.png"},
      {"{title}", Pic("http://h/p.png"), "News / World\r\n\tToday", "News _ World Today.png"},
      {"{title}", Pic("http://h/p.png"), "../../etc/passwd", "_.._etc_passwd.png"},
      {"{title}", Pic("http://h/p.png"), "..", "image.png"},
      {"{title}-{name}", Pic("http://h/p.png"), std::string("a\x01\x7f") + '\0' + "b", "ab-p.png"},
      {"{name}", Pic("http://h/a%2Fb%00.png"), "", "a%2Fb%00.png"},
      {"../{name}", Pic("http://h/p.png"), "", "_p.png"},
      {"{n}", Pic("http://h/no-extension"), "", "7"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<NamePattern> pattern = NamePattern::Parse(c.pattern, error);
    ASSERT_TRUE(pattern) << error;
    EXPECT_EQ(pattern->NameFor(c.picture, 7, c.title), c.expected) << c.pattern << " " << c.title;
  }

  // A 1000-character title plus a 1000-character name must still fit NAME_MAX bytes, and the
  // ending x.png shows the cut falls before the extension, not through it.
  std::string error;
  const std::string name = NamePattern::Parse("{title}-{name}", error)
                               ->NameFor(Pic("http://h/" + longName + ".png"), 1, longName);
  EXPECT_LE(name.size(), NAME_MAX);
  EXPECT_TRUE(name.ends_with("x.png")) << name;
}

TEST(NamePattern, TheCreatorTheDayTakenAndTheAltText) {
  CensusImage photo = Pic("http://h/p.jpg", 0, 0, "image/jpeg");
  photo.meta.creator = "Jane / Doe";
  photo.meta.taken = "2021-06-05T14:03:09+02:00";
  photo.alt = "A red\tdoor \\ at dusk";
  CensusImage partial = photo;
  partial.meta.taken = "2021-06";
  CensusImage bare = Pic("http://h/q.png", 0, 0, "image/png");
  bare.alt = "..";
  // Only the date of a full timestamp is kept (2021-06-05T14:03:09+02:00 gives 2021-06-05), a
  // partial one stays as given, a tab becomes a space and a backslash _; with every field empty
  // the name falls back to image, while '-3' shows an empty creator simply leaves its separator.
  const struct {
    std::string pattern;
    CensusImage picture;
    std::string expected;
  } cases[] = {
      {"{creator}", photo, "Jane _ Doe.jpg"},
      {"{taken}_{name}", photo, "2021-06-05_p.jpg"},
      {"{taken}", partial, "2021-06.jpg"},
      {"{alt}", photo, "A red door _ at dusk.jpg"},
      {"{taken} {creator} - {alt}", photo, "2021-06-05 Jane _ Doe - A red door _ at dusk.jpg"},
      {"{creator}{taken}", bare, "image.png"},  // nothing known
      {"{alt}", bare, "image.png"},             // never a name of dots
      {"{creator}-{n}", bare, "-3.png"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<NamePattern> pattern = NamePattern::Parse(c.pattern, error);
    ASSERT_TRUE(pattern) << error;
    EXPECT_EQ(pattern->NameFor(c.picture, 3, ""), c.expected) << c.pattern;
  }
}

TEST(NamesForSaving, APatternThatNamesTheSameFileTwiceGetsNumberedNames) {
  // a.png and A.PNG differ only in case yet clash, and A.PNG sent as image/png keeps its .PNG
  // while c.jpg sent as image/png gets .png.
  const std::vector<CensusImage> pictures = {
      Pic("http://h/a.png", 0, 0, "image/png"), Pic("http://h/b.png", 0, 0, "image/png"),
      Pic("http://h/A.PNG", 0, 0, "image/png"), Pic("http://h/c.jpg", 0, 0, "image/png")};
  std::vector<const CensusImage*> set;
  for (const CensusImage& p : pictures) set.push_back(&p);
  const struct {
    std::string pattern;
    std::vector<std::string> expected;
  } cases[] = {
      {"{host}", {"h.png", "h (1).png", "h (2).PNG", "h (3).png"}},
      {"{name}", {"a.png", "b.png", "A (1).PNG", "c.png"}},
      {"{n}-{name}", {"1-a.png", "2-b.png", "3-A.PNG", "4-c.png"}},
  };
  for (const auto& c : cases) {
    std::string error;
    // Clashes are numbered in list order, the first keeping the plain name; with {n}-{name} the
    // numbers 1 to 4 already make each name distinct, so none gains a suffix.
    EXPECT_EQ(NamesForSaving(set, *NamePattern::Parse(c.pattern, error), "t"), c.expected)
        << c.pattern;
  }
}

TEST(PageFolder, HostThenTitleEachMadeSafe) {
  // The host is lowercased, whitespace runs in the title collapse, slashes and backslashes become
  // _, a page without a host goes under Images, and a title with nothing usable left becomes
  // Untitled.
  const struct {
    std::string url;
    std::string title;
    std::string expected;
  } cases[] = {
      {"https://News.Example.com/world/today.html", "World  news\n today",
       "news.example.com/World news today"},
      {"file:///home/ann/page.html", "Saved", "Images/Saved"},
      {"https://h.example/", "../..", "h.example/_"},
      {"https://h.example/", "a/b\\c", "h.example/a_b_c"},
      {"about:blank", "\x01\x02", "Images/Untitled"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageFolder(c.url, c.title).string(), c.expected) << c.url << " " << c.title;
  }
  // Only the last component is bounded: a 1000-character title must be cut to fit NAME_MAX bytes.
  const std::filesystem::path longTitle = PageFolder("https://h/", std::string(1000, 'T'));
  EXPECT_LE(longTitle.filename().string().size(), NAME_MAX);
}

}  // namespace
}  // namespace velmora
