// The reader of the page read's answer: what the script writes, and what it must survive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosted/PageRead.h"

namespace velmora {
namespace {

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
  EXPECT_EQ(read->generatedUrls, (std::vector<std::string>{"http://h/g.png", "http://h/h.svg"}));
  const std::vector<ImageElement>& elements = read->imageElements;
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0].tag, "img");
  EXPECT_EQ(elements[0].currentUrl, "http://h/a.jpg");
  EXPECT_EQ(elements[0].naturalWidth, 640);
  EXPECT_EQ(elements[0].naturalHeight, 480);
  ASSERT_EQ(elements[0].attributes.size(), 2u);
  EXPECT_EQ(elements[0].attributes[1].second, "A");
  EXPECT_EQ(elements[0].pictureSources, std::vector<std::string>{"a.webp 2x"});
  // Wrong types read as nothing.
  EXPECT_EQ(elements[1].naturalWidth, 0);
  EXPECT_EQ(elements[1].naturalHeight, 0);
  EXPECT_TRUE(elements[1].attributes.empty());
  EXPECT_EQ(elements[1].pictureSources, (std::vector<std::string>{"", "b.avif"}));
  EXPECT_EQ(elements[1].computedBackground, "url(\"http://h/bg.png\")");
  // A size no picture has is unknown.
  EXPECT_EQ(elements[2].naturalWidth, 0);
  EXPECT_TRUE(elements[2].tag.empty());
}

TEST(ParsePageRead, ACensusThatFailedLeavesTheBodyAndNoHiddenMarkup) {
  struct Case {
    const char* json;
    std::size_t elements;
    bool hidden;
  };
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

TEST(ParsePageRead, WhatIsNotTheScriptsAnswerIsNoRead) {
  for (const char* broken : {"", "[", "null", "\"<body>\"", "[\"<body>\",\"http://h/\"]",
                             R"({"u":"http://h/"})", R"({"b":"<body>"})", R"({"b":1,"u":""})",
                             R"({"b":"","u":null})", R"({"b":"","u":""} trailing)"}) {
    EXPECT_FALSE(ParsePageRead(broken).has_value()) << broken;
  }
}

}  // namespace
}  // namespace velmora
