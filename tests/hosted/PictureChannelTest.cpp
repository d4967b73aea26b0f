// The picture channel's reader: the two messages picture-origins.js sends, and what a frame of
// any origin could send instead (wrong types, missing members, huge numbers, bad UTF-8, deep
// nesting), which is no message at all.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hosted/PictureChannel.h"

namespace velmora {
namespace {

using Origins = std::vector<std::pair<std::string, std::string>>;

struct Good {
  std::string json;
  PictureMessage expected;
};

TEST(ParsePictureMessage, ReadsTheMessagesTheScriptSends) {
  const Good cases[] = {
      {R"({"parsed":true,"t":"http://h/page.html","f":""})", {"http://h/page.html", "", true, {}}},
      {R"({"r":["http://h/a.png","img","http://h/s.css","css"],"t":"","f":"http://ads/f"})",
       {"", "http://ads/f", false, Origins{{"http://h/a.png", "img"}, {"http://h/s.css", "css"}}}},
      {R"({"r":["http://h/b.gif",""],"t":"http://h/","f":""})",
       {"http://h/", "", false, Origins{{"http://h/b.gif", ""}}}},
      {R"({"r":[],"t":"http://h/","f":""})", {"http://h/", "", false, {}}},
      // Escapes, a pair of surrogates, brackets in strings, members the script does not send.
      {R"({"t":"http://h/caf\u00e9 \ud83d\ude00","f":"","parsed":true,"x":[1e999]})",
       {"http://h/caf\xc3\xa9 \xf0\x9f\x98\x80", "", true, {}}},
      {R"({"t":"[[[[[[[[[[\"{{{{{{{{{{","f":"","parsed":true})",
       {"[[[[[[[[[[\"{{{{{{{{{{", "", true, {}}},
  };
  for (const Good& c : cases) {
    const std::optional<PictureMessage> message = ParsePictureMessage(c.json);
    ASSERT_TRUE(message.has_value()) << c.json;
    EXPECT_EQ(message->page, c.expected.page) << c.json;
    EXPECT_EQ(message->frame, c.expected.frame) << c.json;
    EXPECT_EQ(message->parsed, c.expected.parsed) << c.json;
    EXPECT_EQ(message->origins, c.expected.origins) << c.json;
  }
}

TEST(ParsePictureMessage, WhatTheScriptDoesNotSendIsNoMessage) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string cases[] = {
      "",
      "not json",
      "{",
      "null",
      "42",
      "\"text\"",
      "[]",
      deep,
      R"({"t":"","f":"","r":[],"x":[[[[[[[[[]]]]]]]]]})",  // nested deeper than a message
      R"({"t":"","f":""})",                                // neither parsed nor reports
      R"({"f":"","parsed":true})",                         // no page
      R"({"t":"","parsed":true})",                         // no frame
      R"({"t":7,"f":"","parsed":true})",                   // a page that is no string
      R"({"t":"","f":null,"parsed":true})",                // a frame that is no string
      R"({"t":"","f":"","parsed":false})",                 // parsed, but false
      R"({"t":"","f":"","parsed":"yes"})",                 // parsed, but no boolean
      R"({"t":"","f":"","parsed":1})",
      R"({"t":"","f":"","r":"img"})",  // reports that are no array
      R"({"t":"","f":"","r":{"0":"a"}})",
      R"({"t":"","f":"","r":["http://h/a.png"]})",  // an odd report
      R"({"t":"","f":"","r":[1,"img"]})",           // a URL that is a number
      R"({"t":"","f":"","r":["http://h/a.png",null]})",
      R"({"t":"","f":"","r":[["http://h/a.png"],"img"]})",
      R"({"t":"","f":"","r":[1e999,"img"]})",  // huge numbers
      R"({"t":123456789012345678901234567890,"f":"","parsed":true})",
      R"({"t":"","f":"","r":[-9223372036854775809,"img"]})",
      "{\"t\":\"\xff\",\"f\":\"\",\"parsed\":true}",  // bytes that are not UTF-8
      "{\"t\":\"\",\"f\":\"\xe2\x82\",\"parsed\":true}",
      "{\"t\":\"\",\"f\":\"\",\"r\":[\"a\xc0\xaf\",\"img\"]}",
      R"({"t":"\ud800","f":"","parsed":true})",  // an escaped lone surrogate
      R"({"t":"","f":"","r":["x\udc00y","img"]})",
      R"({"t":"","f":"","parsed":true} trailing)",
      // json-glib reads comments and single-quoted strings: no message has them, and a quote in
      // them hid the nesting that follows from the depth count (the stack overflowed).
      "/*\"*/" + std::string(300000, '['),
      "'\"'" + std::string(300000, '['),
      R"(/* x */{"t":"","f":"","parsed":true})",
      R"({'t':"",'f':"","parsed":true})",
      "{\"t\":\"\",\"f\":\"\",\"parsed\":true}\n// x",
  };
  for (const std::string& json : cases) {
    EXPECT_FALSE(ParsePictureMessage(json).has_value()) << json.substr(0, 80);
  }
}

}  // namespace
}  // namespace velmora
