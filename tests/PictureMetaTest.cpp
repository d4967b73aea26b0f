// How the values of a picture's metadata are kept: dates in every form the metadata writes them
// made ISO 8601 (and nothing made of what is no date), texts made one clean line, the camera
// named once.
#include <gtest/gtest.h>

#include <string>

#include "analysis/PictureMeta.h"

namespace velmora {
namespace {

TEST(PictureMeta, DatesOfEveryFormBecomeIso8601) {
  const struct {
    const char* value;
    const char* offset;
    const char* iso;
  } rows[] = {
      // EXIF, with and without its offset.
      {"2021:06:05 14:03:09", "", "2021-06-05T14:03:09"},
      {"2021:06:05 14:03:09", "+02:00", "2021-06-05T14:03:09+02:00"},
      {"2021:06:05 14:03:09", "-0530", "2021-06-05T14:03:09-05:30"},
      {"  2021:06:05 14:03:09  ", " +02:00 ", "2021-06-05T14:03:09+02:00"},
      {"2021:06:05 14:03:09", "+2", "2021-06-05T14:03:09"},      // an offset that is none
      {"2021:06:05 14:03:09", "   :  ", "2021-06-05T14:03:09"},  // blanks of a camera
      {"2020:02:29 00:00:00", "", "2020-02-29T00:00:00"},        // a leap day
      {"2021:06:05 23:59:60", "", "2021-06-05T23:59:60"},        // a leap second
      // XMP.
      {"2021-06-05T14:03:09+02:00", "", "2021-06-05T14:03:09+02:00"},
      {"2021-06-05T14:03:09Z", "+05:00", "2021-06-05T14:03:09Z"},  // its own offset wins
      {"2021-06-05T14:03:09.25-07:00", "", "2021-06-05T14:03:09-07:00"},
      {"2021-06-05T14:03", "", "2021-06-05T14:03"},
      {"2021-06-05", "", "2021-06-05"},
      {"2021-06", "", "2021-06"},
      {"2021", "", "2021"},
      // IPTC, as written in the file and as read.
      {"20210605T140309+0200", "", "2021-06-05T14:03:09+02:00"},
      {"20210605", "", "2021-06-05"},
      {"2021-06-05T14:03:09+02:00", "", "2021-06-05T14:03:09+02:00"},
      // What is no date gives nothing.
      {"", "", ""},
      {"    :  :     :  :  ", "", ""},
      {"0000:00:00 00:00:00", "", ""},
      {"2021:13:05 14:03:09", "", ""},
      {"2021:02:29 14:03:09", "", ""},  // not a leap year
      {"2021:06:31 14:03:09", "", ""},
      {"2021:06:05 24:00:00", "", ""},
      {"2021:06:05 14:60:00", "", ""},
      {"2021:06:05 14:03:61", "", ""},
      {"2021:06-05 14:03:09", "", ""},
      {"2021:06:05 14:03:09 garbage", "", ""},
      {"2021:06:05 14", "", ""},
      {"2021:06:05T", "", ""},
      {"202106", "", ""},
      {"2021-06-05T14:03:09+25:00", "", ""},
      {"2021-06-05T14:03:0", "", ""},
      {"yesterday", "", ""},
      {"-2021-06-05", "", ""},
      {"21:06:05 14:03:09", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(IsoDateTime(row.value, row.offset), row.iso)
        << "'" << row.value << "' offset '" << row.offset << "'";
  }
}

TEST(PictureMeta, TheDayOfATime) {
  const struct {
    const char* taken;
    const char* day;
  } rows[] = {{"2021-06-05T14:03:09+02:00", "2021-06-05"},
              {"2021-06-05", "2021-06-05"},
              {"2021-06", "2021-06"},
              {"", ""}};
  for (const auto& row : rows) EXPECT_EQ(TakenDay(row.taken), row.day) << row.taken;
}

TEST(PictureMeta, TextsAreOneCleanLine) {
  const std::string longText(1000, 'x');
  const std::string longWide = std::string(kMostMetaText - 1, 'x') + "\xC3\xA9";  // "é" cut
  const struct {
    std::string value;
    std::string kept;
  } rows[] = {
      {"Jane Doe", "Jane Doe"},
      {"  Jane \t\n Doe  ", "Jane Doe"},
      {"lang=\"x-default\" (c) 2021 Jane Doe", "(c) 2021 Jane Doe"},
      {"lang=\"x-default\" English, lang=\"de-DE\" Deutsch", "English"},
      {"lang=\"x-default", ""},  // a mark left open
      {"Jane\x01\x1F\x7F"
       "Doe",
       "Jane Doe"},
      {std::string("Jane\0Doe", 8), "Jane Doe"},
      {"Ren\xE9", "Ren\xEF\xBF\xBD"},  // Latin-1 reads as U+FFFD
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},
      {longText, std::string(kMostMetaText, 'x')},
      {longWide, std::string(kMostMetaText - 1, 'x')},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(MetaText(row.value), row.kept) << row.value;
  EXPECT_EQ(OneLineText(" a  lang=\"x\" b ", 5), "a lan");
  EXPECT_EQ(OneLineText("lang=\"en\" words"), "lang=\"en\" words");  // page words keep it
}

TEST(PictureMeta, TheCameraIsNamedOnce) {
  const struct {
    const char* make;
    const char* model;
    const char* camera;
  } rows[] = {
      {"Canon", "Canon EOS 5D", "Canon EOS 5D"},
      {"Canon", "EOS 5D", "Canon EOS 5D"},
      {"CANON", "Canon EOS 5D", "Canon EOS 5D"},
      {"NIKON CORPORATION", "NIKON D750", "NIKON CORPORATION NIKON D750"},
      {"  Apple ", " iPhone 12 ", "Apple iPhone 12"},
      {"Apple", "", "Apple"},
      {"", "iPhone 12", "iPhone 12"},
      {"", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CameraName(row.make, row.model), row.camera) << row.make << " / " << row.model;
  }
}

}  // namespace
}  // namespace velmora
