// The reader of the page read's answer: what the script writes, and what it must survive.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosted/PageRead.h"

namespace velmora {
namespace {

// As the assertions show, "b" reads into bodyHtml, "u" baseUrl, "h" hiddenMarkup, "g"
// generatedUrls and "c" the image records.
TEST(ParsePageRead, ReadsTheAnswerAndSkipsWhatIsNotARecord) {
  const std::optional<PageReadAnswer> read = ParsePageRead(
      R"json({"b":"<body><p>caf\u00e9</p></body>","u":"http://h/dir/","h":"<noscript>x</noscript>",)json"
      R"json("g":["http://h/g.png",3,"http://h/h.svg"],"c":[)json"
      R"json({"t":"img","u":"http://h/a.jpg","w":640,"h":480,"a":["src","a.jpg","alt","A"],)json"
      R"json("s":["a.webp 2x"],"b":""}, 7, {"t":"div","w":"wide","h":-3,"a":{"x":1},)json"
      R"json("s":[1,"b.avif"],"b":"url(\"http://h/bg.png\")"}, {"w":4294967297}]})json");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->bodyHtml, "<body><p>caf\xc3\xa9</p></body>");
  EXPECT_EQ(read->baseUrl, "http://h/dir/");
  EXPECT_EQ(read->hiddenMarkup, std::optional<std::string>("<noscript>x</noscript>"));
  // The number 3 in "g" is dropped and the strings keep their order.
  EXPECT_EQ(read->generatedUrls, (std::vector<std::string>{"http://h/g.png", "http://h/h.svg"}));
  const std::vector<ImageElement>& elements = read->imageElements;
  // Five entries in "c" give three records: the bare 7 is skipped, while the object holding only
  // "w" still counts.
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0].tag, "img");
  EXPECT_EQ(elements[0].currentUrl, "http://h/a.jpg");
  EXPECT_EQ(elements[0].naturalWidth, 640);
  EXPECT_EQ(elements[0].naturalHeight, 480);
  // "a" is a flat name, value list, so four strings make two pairs and pair 1 is ("alt", "A").
  ASSERT_EQ(elements[0].attributes.size(), 2u);
  EXPECT_EQ(elements[0].attributes[1].second, "A");
  EXPECT_EQ(elements[0].pictureSources, std::vector<std::string>{"a.webp 2x"});
  // Wrong types read as nothing.
  EXPECT_EQ(elements[1].naturalWidth, 0);
  EXPECT_EQ(elements[1].naturalHeight, 0);
  EXPECT_TRUE(elements[1].attributes.empty());
  // Unlike "g", a non-string in "s" is kept as an empty string, so positions still line up with
  // the page's sources.
  EXPECT_EQ(elements[1].pictureSources, (std::vector<std::string>{"", "b.avif"}));
  EXPECT_EQ(elements[1].computedBackground, "url(\"http://h/bg.png\")");
  // A size no picture has is unknown.
  EXPECT_EQ(elements[2].naturalWidth, 0);
  // A record without "t" keeps an empty tag.
  EXPECT_TRUE(elements[2].tag.empty());
}

// "f" reads into the record's caption and "l" into the page's licence; an absent or non-string
// value reads as empty, and a lone surrogate as U+FFFD (EF BF BD).
TEST(ParsePageRead, TheFigureCaptionsAndThePagesLicence) {
  const struct {
    const char* json;
    const char* caption;  // of the one record
    const char* licence;
  } rows[] = {
      {R"({"b":"","u":"","c":[{"t":"img","f":"The red door"}],"l":"http://h/cc.html"})",
       "The red door", "http://h/cc.html"},
      {R"({"b":"","u":"","c":[{"t":"img","f":"caf\u00e9 \ud800"}],"l":""})",
       "caf\xc3\xa9 \xef\xbf\xbd", ""},
      {R"({"b":"","u":"","c":[{"t":"img"}]})", "", ""},  // an answer of an older script
      {R"({"b":"","u":"","c":[{"t":"img","f":["x"]}],"l":7})", "", ""},
  };
  for (const auto& row : rows) {
    const std::optional<PageReadAnswer> read = ParsePageRead(row.json);
    ASSERT_TRUE(read.has_value()) << row.json;
    ASSERT_EQ(read->imageElements.size(), 1u) << row.json;
    EXPECT_EQ(read->imageElements[0].caption, row.caption) << row.json;
    EXPECT_EQ(read->licence, row.licence) << row.json;
  }
}

TEST(ParsePageRead, ACensusThatFailedLeavesTheBodyAndNoHiddenMarkup) {
  struct Case {
    const char* json;
    std::size_t elements;
    bool hidden;
  };
  // An empty "h" string still counts as hidden markup, while null or a number does not; a "c" or
  // "g" of the wrong type gives nothing, and non-object entries in "c" are skipped, so three
  // entries give one record.
  const Case cases[] = {
      {R"({"b":"","u":"","c":[],"g":[],"h":null})", 0, false},
      {R"({"b":"<body></body>","u":"file:///p.html"})", 0, false},
      {R"({"b":"x","u":"y","c":"[]","g":{},"h":""})", 0, true},
      {R"({"b":"x","u":"y","c":[{"t":"img"},[],null],"h":5})", 1, false},
  };
  for (const Case& c : cases) {
    const std::optional<PageReadAnswer> read = ParsePageRead(c.json);
    ASSERT_TRUE(read.has_value()) << c.json;
    EXPECT_EQ(read->imageElements.size(), c.elements) << c.json;
    EXPECT_EQ(read->hiddenMarkup.has_value(), c.hidden) << c.json;
    EXPECT_TRUE(read->generatedUrls.empty()) << c.json;
  }
}

// A page's text may hold lone surrogates, which JSON.stringify writes as "\udxxx" escapes, and a
// malformed answer may hold escapes json-glib reads into bytes that are not UTF-8: every string
// read is valid UTF-8, each such unit or byte U+FFFD.
TEST(ParsePageRead, LoneSurrogatesAndOddEscapesReadAsReplacementCharacters) {
  struct Case {
    const char* json;
    const char* body;  // nullptr: any text, but valid UTF-8
    const char* base;
  };
  const Case cases[] = {
      {R"({"b":"a\ud800","u":""})", "a\xEF\xBF\xBD", ""},
      {R"({"b":"\ud800\ud800","u":"\udc00x"})", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBDx"},
      {R"({"b":"\ud800x","u":"\uDBFF"})", "\xEF\xBF\xBDx", "\xEF\xBF\xBD"},
      {R"({"b":"\uD800\uDC00","u":"\ud83d\ude00"})", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80"},
      {R"({"b":"\\ud800","u":"\\\ud800"})", "\\ud800", "\\\xEF\xBF\xBD"},
      {R"({"b":"<bo<p>caf\200e9<dy>","u":"http://h/d/"})",
       "<bo<p>caf\xEF\xBF\xBD"
       "e9<dy>",
       "http://h/d/"},
      // What the fuzzer found.
      {R"({"b":"</body>","u":"http://\ud83d\ude0\ud83d\ude000h",":2},c":[ 6, {"t":729}]})",
       "</body>", nullptr},
      {R"({"b":"<bo<p>caf\u-0.50ttp:/vg0e9<dy>","u":"h","g":["http://h/g/h\ud83dhtte00g"]})",
       nullptr, "h"},
      {R"({"b":"","u":"http://h/di2/","g":["h\ud8/d\ude15ttpGg.png",3],"c":[{"t":"img"}]})", "",
       "http://h/di2/"},
      {R"({"b":"","u":"","c":[{"t":"\ud800i","u":"\ud800","a":["a\udfff","\200"],"s":["\ud800"],)"
       R"("b":"\ud800"}],"h":"\ud800"})",
       "", ""},
  };
  // g_utf8_validate with an explicit length also fails on a NUL byte inside the text.
  const auto utf8 = [](const std::string& text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != 0;
  };
  for (const Case& c : cases) {
    const std::optional<PageReadAnswer> read = ParsePageRead(c.json);
    ASSERT_TRUE(read.has_value()) << c.json;
    if (c.body) {
      EXPECT_EQ(read->bodyHtml, c.body) << c.json;
    }
    if (c.base) {
      EXPECT_EQ(read->baseUrl, c.base) << c.json;
    }
    // Gathers every string the read produces; an absent hiddenMarkup is checked as "".
    std::vector<std::string> strings{read->bodyHtml, read->baseUrl,
                                     read->hiddenMarkup.value_or("")};
    strings.insert(strings.end(), read->generatedUrls.begin(), read->generatedUrls.end());
    for (const ImageElement& element : read->imageElements) {
      strings.insert(strings.end(), {element.tag, element.currentUrl, element.computedBackground});
      strings.insert(strings.end(), element.pictureSources.begin(), element.pictureSources.end());
      for (const auto& [name, value] : element.attributes)
        strings.insert(strings.end(), {name, value});
    }
    for (const std::string& text : strings) EXPECT_TRUE(utf8(text)) << c.json << ": " << text;
  }
}

TEST(ParsePageRead, WhatIsNotTheScriptsAnswerIsNoRead) {
  // Refused: no object at the root, "b" or "u" missing, null or not a string, and any text after
  // the answer.
  for (const char* broken : {"", "[", "null", "\"<body>\"", "[\"<body>\",\"http://h/\"]",
                             R"({"u":"http://h/"})", R"({"b":"<body>"})", R"({"b":1,"u":""})",
                             R"({"b":"","u":null})", R"({"b":"","u":""} trailing)"}) {
    EXPECT_FALSE(ParsePageRead(broken).has_value()) << broken;
  }
  // Nesting deeper than the answer ever does (json-glib would descend into each level on the
  // stack), plain or hidden from the count behind a comment or a single-quoted string.
  const std::string nested = R"({"b":"","u":"","c":)";
  // Fifteen arrays nested under "c" are read and sixteen are not; a comment or single-quoted
  // string is refused, so brackets behind one cannot escape the count, and a comment after a
  // complete answer is refused too.
  for (const std::string& deep :
       {nested + std::string(16, '[') + std::string(16, ']') + "}",
        nested + std::string(300000, '[') + std::string(300000, ']') + "}",
        "/*\"*/" + nested + std::string(300000, '['), "'\"'" + std::string(300000, '['),
        std::string(R"({"b":"","u":""} /* x */)")}) {
    EXPECT_FALSE(ParsePageRead(deep).has_value()) << deep.substr(0, 40);
  }
  const std::optional<PageReadAnswer> deepest =
      ParsePageRead(nested + std::string(15, '[') + std::string(15, ']') + "}");
  ASSERT_TRUE(deepest.has_value());
  // Nested arrays are not records, so the deepest answer accepted still has no elements.
  EXPECT_TRUE(deepest->imageElements.empty());
}

}  // namespace
}  // namespace velmora
