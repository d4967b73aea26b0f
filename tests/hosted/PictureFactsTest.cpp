// What pictures' bytes say of them: real pictures of every type the browser shows, a photograph
// turned by its EXIF orientation, bytes cut short, a type declared wrongly, and bytes that are no
// picture at all. The answers are those of the record of pictures, velmora-analyze and the
// thumbnails alike, since all three read pictures through ReadPictureFacts.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/PictureFactsInvariants.h"
#include "hosted/PictureFacts.h"
#include "hosted/Thumbnail.h"
#include "tests/support/Pictures.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TempFolder.h"

namespace velmora {
namespace {

std::string Picture(const std::string& name) {
  return testing::ReadFile(std::string(VELMORA_TEST_DATA) + "/pictures/" + name);
}

// Every reading test goes through here, with hashing left at its default; the hash test below
// shows that default gives the SHA-256 hash.
PictureFacts Facts(const std::string& bytes, const std::string& declared) {
  return ReadPictureFacts(TakeBytes(bytes)->gobj(), declared);
}

// One expectation per kind of bytes. declared is the type the sender gave, and type is the one
// expected from the bytes, "" for no picture. The stored size is the size the file holds, and
// width and height are the size once the EXIF orientation is applied.
struct Row {
  const char* what;
  std::string bytes;
  const char* declared;
  const char* type;
  int storedWidth, storedHeight;
  int width, height;  // as shown
  int orientation;
};

// The JPEG and PNG are read once and reused for the cut-short and wrongly-declared rows, so those
// expectations follow from the same 640 x 360 and 480 x 400 pictures. A size of 0 x 0 means no
// size could be read, and orientation 1 is upright.
std::vector<Row> Rows() {
  const std::string jpeg = Picture("wide.jpg");
  const std::string png = Picture("big.png");
  return {
      {"JPEG", jpeg, "image/jpeg", "image/jpeg", 640, 360, 640, 360, 1},
      {"PNG", png, "image/png", "image/png", 480, 400, 480, 400, 1},
      {"GIF, nothing declared", Picture("tall.gif"), "", "image/gif", 300, 500, 300, 500, 1},
      {"WebP", Picture("banner.webp"), "image/webp", "image/webp", 200, 100, 200, 100, 1},
      {"AVIF", Picture("square.avif"), "image/avif", "image/avif", 160, 90, 160, 90, 1},
      {"SVG", Picture("chart.svg"), "image/svg+xml", "image/svg+xml", 420, 210, 420, 210, 1},
      {"SVG whose root comes late",
       "<?xml version=\"1.0\"?>\n<!-- " + std::string(600, 'x') +
           " -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"/>",
       "image/svg+xml", "image/svg+xml", 30, 20, 30, 20, 1},
      {"JPEG turned a quarter (EXIF orientation 6)", Picture("turned.jpg"), "image/jpeg",
       "image/jpeg", 1200, 800, 800, 1200, 6},
      {"a PNG declared a JPEG", Picture("mislabelled.jpg"), "image/jpeg", "image/png", 350, 350,
       350, 350, 1},
      {"a PNG declared as anything", png, "application/octet-stream", "image/png", 480, 400, 480,
       400, 1},
      {"declared with parameters in capitals", png, "Image/PNG; q=1", "image/png", 480, 400, 480,
       400, 1},
      {"BMP", testing::FilledPicture(30, 20, 0x336699ff, "bmp"), "image/bmp", "image/bmp", 30, 20,
       30, 20, 1},
      {"ICO", testing::FilledPicture(16, 16, 0x336699ff, "ico"), "image/x-icon",
       "image/vnd.microsoft.icon", 16, 16, 16, 16, 1},
      {"TIFF", testing::FilledPicture(30, 20, 0x336699ff, "tiff"), "image/tiff", "image/tiff", 30,
       20, 30, 20, 1},
      {"a JPEG declared with an old name", jpeg, "image/pjpeg", "image/jpeg", 640, 360, 640, 360,
       1},
      // Its reader makes the whole picture a header names before it tells the size: gigabytes for
      // a hundred bytes.
      {"XPM, which no page shows: no size read",
       "/* XPM */\nstatic char *p[] = {\"3000 1 1 1\", \"a c #ff0000\", \"" +
           std::string(3000, 'a') + "\"};\n",
       "image/x-xpixmap", "image/x-xpixmap", 0, 0, 0, 0, 1},
      {"a bomb's header: the size without the pixels", testing::PngBomb(), "image/png", "image/png",
       20000, 20000, 20000, 20000, 1},
      {"JPEG cut short in its header", jpeg.substr(0, 100), "image/jpeg", "image/jpeg", 0, 0, 0, 0,
       1},
      {"JPEG cut short in its pixels", jpeg.substr(0, jpeg.size() / 2), "image/jpeg", "image/jpeg",
       640, 360, 640, 360, 1},
      {"PNG cut short in its header", png.substr(0, 30), "image/png", "image/png", 0, 0, 0, 0, 1},
      {"a signature and nothing else", "GIF89a", "", "image/gif", 0, 0, 0, 0, 1},
      {"unknown bytes declared a picture", std::string("\x01\x02\x03\x04 noise", 10), "image/png",
       "image/png", 0, 0, 0, 0, 1},
      {"an error page sent as a picture", "<!DOCTYPE html><html><body>Not found</body></html>",
       "image/jpeg", "", 0, 0, 0, 0, 1},
      {"text declared as text", "just some words", "text/plain", "", 0, 0, 0, 0, 1},
      {"empty bytes", "", "image/png", "", 0, 0, 0, 0, 1},
  };
}

TEST(PictureFacts, TypeSizesAndOrientationOfEachKindOfBytes) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    // One loop checks all rows, so SCOPED_TRACE puts the row's description into every failure
    // below it.
    const PictureFacts facts = Facts(row.bytes, row.declared);
    EXPECT_EQ(facts.type, row.type);
    EXPECT_EQ(facts.storedWidth, row.storedWidth);
    EXPECT_EQ(facts.storedHeight, row.storedHeight);
    EXPECT_EQ(facts.width, row.width);
    EXPECT_EQ(facts.height, row.height);
    // Orientation 6 swaps the shown sides: 1200 x 800 as stored becomes 800 x 1200 as shown.
    EXPECT_EQ(facts.orientation, row.orientation);
    // Every picture has its hash; what is no picture has none.
    EXPECT_EQ(facts.contentHash.size(), facts.type.empty() ? 0u : 64u);
  }
}

// The expected digests hold for these exact test files, so changing one of the files means
// changing its line here.
TEST(PictureFacts, TheContentHashIsSha256OfTheBytesInLowerCaseHex) {
  const struct {
    const char* name;
    const char* sha256;  // as sha256sum prints it
  } files[] = {
      {"wide.jpg", "f57ca4e26486574c65474f9cf7c1883c94468205bb4a53f42e1164beae816645"},
      {"big.png", "2422e3c07e6d773fa08d252967d4e24c17103c1062f714c7fd3b0772509a9255"},
      {"chart.svg", "c682630b89d9bbf660a3440817749c687ffad67320aeacb94a5eb0bc0ca2c63c"},
  };
  for (const auto& file : files) {
    EXPECT_EQ(Facts(Picture(file.name), "").contentHash, file.sha256) << file.name;
    // Passing ContentHashing::No leaves the hash empty for the same bytes that give a full digest
    // just above.
    EXPECT_EQ(
        ReadPictureFacts(TakeBytes(Picture(file.name))->gobj(), "", ContentHashing::No).contentHash,
        "")
        << file.name << ": not asked for";
  }
}

// The rules the rows keep: case and parameters after ';' do not matter, and an empty type, a
// generic binary type and text/plain may still be pictures. HTML, scripts and fonts are ruled out.
TEST(PictureFacts, WhatMayBeAPictureByItsDeclaredType) {
  const struct {
    const char* declared;
    bool may;
  } rows[] = {{"image/png", true},
              {"IMAGE/SVG+XML; charset=utf-8", true},
              {"", true},
              {"application/octet-stream", true},
              {"text/plain", true},
              {"text/html", false},
              {"application/javascript", false},
              {"font/woff2", false}};
  for (const auto& row : rows) EXPECT_EQ(MayBePicture(row.declared), row.may) << row.declared;
}

// A picture's metadata, as the reader should give it.
struct MetaRow {
  const char* what;
  std::string bytes;
  const char* declared;
  // Fields left unset in an expectation must come back empty, since every field is compared.
  PictureMeta meta;
};

// The expected reading of testing::FullTags(). The position is taken from the support constants
// rather than restated, so both sides use the same numbers.
PictureMeta FullMeta() {
  PictureMeta meta;
  meta.camera = "Canon EOS 5D";
  meta.taken = "2021-06-05T14:03:09+02:00";
  meta.latitude = testing::kFullTagsLatitude;
  meta.longitude = testing::kFullTagsLongitude;
  meta.creator = "Jane Doe";
  meta.rights = "(c) 2021 Jane Doe";
  meta.licence = "https://creativecommons.org/licenses/by/4.0/";
  return meta;
}

// Starts from a default PictureMeta and lets the lambda set only the fields a row expects. As an
// auto parameter it accepts any callable, and each lambda gets its own instantiation.
PictureMeta Meta(auto fill) {
  PictureMeta meta;
  fill(meta);
  return meta;
}

// Each row tags one of three plain 64 x 48 pictures with the listed commands, so the rows differ
// only in their metadata.
std::vector<MetaRow> MetaRows() {
  using testing::Tagged;
  const std::string jpeg = testing::FilledPicture(64, 48, 0x884422ff, "jpeg");
  const std::string png = testing::FilledPicture(64, 48, 0x224488ff, "png");
  const std::string webp = testing::FilledPicture(64, 48, 0x448822ff, "webp");
  const std::string fullJpeg = Tagged(jpeg, "jpg", testing::FullTags());
  // An artist written with this is expected back cut to kMostMetaText characters.
  const std::string longName(1000, 'n');
  return {
      {"JPEG with EXIF, XMP and IPTC", fullJpeg, "image/jpeg", FullMeta()},
      {"PNG with EXIF, XMP and IPTC", Tagged(png, "png", testing::FullTags()), "image/png",
       FullMeta()},
      {"WebP with EXIF and XMP", Tagged(webp, "webp", testing::FullTags()), "image/webp",
       FullMeta()},
      {"JPEG cut short in its pixels: the metadata comes first",
       fullJpeg.substr(0, fullJpeg.size() - 20), "image/jpeg", FullMeta()},
      {"JPEG cut short in its metadata", fullJpeg.substr(0, 60), "image/jpeg", {}},
      {"JPEG without metadata", jpeg, "image/jpeg", {}},
      {"PNG without metadata", png, "image/png", {}},
      {"EXIF alone: the artist, the copyright, the time written",
       Tagged(jpeg, "jpg",
              {"set Exif.Image.Artist  Ann  Smith ", "set Exif.Image.Copyright Ann Smith 2020",
               "set Exif.Image.DateTime 2020:01:02 03:04:05", "set Exif.Photo.OffsetTime -05:00",
               "set Exif.Image.Make Nikon"}),
       "image/jpeg", Meta([](PictureMeta& m) {
         // The make alone becomes the camera. The EXIF date's colons become dashes, a T joins date
         // and time, and the offset time is appended.
         m.camera = "Nikon";
         m.taken = "2020-01-02T03:04:05-05:00";
         m.creator = "Ann Smith";
         m.rights = "Ann Smith 2020";
       })},
      {"IPTC alone",
       Tagged(jpeg, "jpg",
              {"set Iptc.Application2.Byline Bo Li", "set Iptc.Application2.Copyright Bo Li Ltd",
               "set Iptc.Application2.DateCreated 2019-07-08",
               "set Iptc.Application2.TimeCreated 09:10:11+08:00"}),
       "image/jpeg", Meta([](PictureMeta& m) {
         // IPTC's separate date and time, with the time's own offset, are joined into one value.
         m.taken = "2019-07-08T09:10:11+08:00";
         m.creator = "Bo Li";
         m.rights = "Bo Li Ltd";
       })},
      {"IPTC date without a time",
       Tagged(jpeg, "jpg", {"set Iptc.Application2.DateCreated 2019-07-08"}), "image/jpeg",
       Meta([](PictureMeta& m) { m.taken = "2019-07-08"; })},
      {"XMP alone: its time taken, the Creative Commons licence",
       Tagged(jpeg, "jpg",
              {"set Xmp.exif.DateTimeOriginal 2018-03-04T05:06:07Z",
               "set Xmp.photoshop.DateCreated 2017-01-01", "reg cc http://creativecommons.org/ns#",
               "set Xmp.cc.license https://creativecommons.org/licenses/by-sa/4.0/"}),
       "image/jpeg", Meta([](PictureMeta& m) {
         // The EXIF original time in XMP is taken over the Photoshop date that is also set. The
         // licence is read from the cc namespace registered just before it.
         m.taken = "2018-03-04T05:06:07Z";
         m.licence = "https://creativecommons.org/licenses/by-sa/4.0/";
       })},
      {"XMP's Photoshop date", Tagged(png, "png", {"set Xmp.photoshop.DateCreated 2017-01-01"}),
       "image/png", Meta([](PictureMeta& m) { m.taken = "2017-01-01"; })},
      {"north and west",
       Tagged(jpeg, "jpg",
              {"set Exif.GPSInfo.GPSLatitudeRef N", "set Exif.GPSInfo.GPSLatitude 51/1 30/1 0/1",
               "set Exif.GPSInfo.GPSLongitudeRef W",
               "set Exif.GPSInfo.GPSLongitude 0/1 7/1 3000/100"}),
       "image/jpeg", Meta([](PictureMeta& m) {
         // Worked example: the latitude is 51 + 30/60 + 0/3600 = 51.5 north. The longitude is 0 +
         // 7/60 + 30/3600 (3000/100 seconds) west, so it is negative: -0.125.
         m.latitude = 51.5;
         m.longitude = -(7 / 60.0 + 30 / 3600.0);
       })},
      {"a latitude without its longitude is no position",
       Tagged(jpeg, "jpg",
              {"set Exif.GPSInfo.GPSLatitudeRef N", "set Exif.GPSInfo.GPSLatitude 51/1 30/1 0/1"}),
       "image/jpeg",
       {}},
      {"a position off the globe",
       Tagged(jpeg, "jpg",
              {"set Exif.GPSInfo.GPSLatitudeRef N", "set Exif.GPSInfo.GPSLatitude 151/1 0/1 0/1",
               "set Exif.GPSInfo.GPSLongitudeRef E", "set Exif.GPSInfo.GPSLongitude 1/1 0/1 0/1"}),
       "image/jpeg",
       {}},
      {"a position divided by zero",
       Tagged(jpeg, "jpg",
              {"set Exif.GPSInfo.GPSLatitudeRef N", "set Exif.GPSInfo.GPSLatitude 5/0 0/0 0/0",
               "set Exif.GPSInfo.GPSLongitudeRef E", "set Exif.GPSInfo.GPSLongitude 1/0 0/1 0/1"}),
       "image/jpeg",
       {}},
      {"a camera's empty date, then the time written",
       Tagged(jpeg, "jpg",
              {"set Exif.Photo.DateTimeOriginal 0000:00:00 00:00:00",
               "set Exif.Image.DateTime 2016:05:06 07:08:09"}),
       "image/jpeg", Meta([](PictureMeta& m) { m.taken = "2016-05-06T07:08:09"; })},
      {"dates that are none",
       Tagged(jpeg, "jpg",
              {"set Exif.Photo.DateTimeOriginal 2021:13:45 99:99:99",
               "set Exif.Image.DateTime yesterday", "set Xmp.photoshop.DateCreated soon"}),
       "image/jpeg",
       {}},
      {"the model says the make",
       Tagged(jpeg, "jpg", {"set Exif.Image.Make Canon", "set Exif.Image.Model Canon EOS R5"}),
       "image/jpeg", Meta([](PictureMeta& m) { m.camera = "Canon EOS R5"; })},
      {"a creator too long to keep, and blanks only",
       Tagged(jpeg, "jpg", {"set Exif.Image.Artist " + longName, "set Exif.Image.Copyright    "}),
       "image/jpeg", Meta([](PictureMeta& m) { m.creator = std::string(kMostMetaText, 'n'); })},
      {"a GIF is not read for metadata", Picture("tall.gif"), "image/gif", {}},
      {"an SVG is not read for metadata", Picture("chart.svg"), "image/svg+xml", {}},
      {"bytes that are no picture", "Exif\0\0MM\0*", "image/jpeg", {}},
  };
}

TEST(PictureFacts, WhatTheFileSaysOfItselfFieldByField) {
  for (const MetaRow& row : MetaRows()) {
    SCOPED_TRACE(row.what);
    const PictureMeta meta = Facts(row.bytes, row.declared).meta;
    EXPECT_EQ(meta.camera, row.meta.camera);
    EXPECT_EQ(meta.taken, row.meta.taken);
    // Asserting that each coordinate is present stops the row before an empty optional is
    // dereferenced. Longitude is checked only when latitude is expected, which works because every
    // row sets both or neither.
    ASSERT_EQ(meta.latitude.has_value(), row.meta.latitude.has_value());
    ASSERT_EQ(meta.longitude.has_value(), row.meta.longitude.has_value());
    if (row.meta.latitude) {
      // A tolerance of a millionth of a degree, since the degrees are computed in floating point
      // from rational minutes and seconds.
      EXPECT_NEAR(*meta.latitude, *row.meta.latitude, 1e-6);
      EXPECT_NEAR(*meta.longitude, *row.meta.longitude, 1e-6);
    }
    EXPECT_EQ(meta.creator, row.meta.creator);
    EXPECT_EQ(meta.rights, row.meta.rights);
    EXPECT_EQ(meta.licence, row.meta.licence);
  }
}

// The inputs the fuzz target found failing once, and the edges of the readers.
TEST(PictureFacts, BytesThatOnceBrokeTheReaderKeepItsInvariants) {
  // CheckPictureFactsInvariants answers with an empty string when the invariants held, so an empty
  // answer is a pass for each row.
  const std::string rows[] = {
      "",
      std::string("\xff\xd8\xff\xe1\x00\x02", 6),
      std::string("\xff\xd8\xff\xe1\xff\xff"
                  "Exif\x00\x00MM\x00*",
                  16),
      std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x00eXIf", 16),
      std::string("RIFF\x10\x00\x00\x00"
                  "WEBPVP8X",
                  16),
      "2021:06:05 14:03:09+02:00",
      "lang=\"x-default\" ",
  };
  for (const std::string& bytes : rows) {
    // PrintToString escapes the binary bytes, so a failing row prints readably.
    EXPECT_EQ(CheckPictureFactsInvariants(bytes), "") << ::testing::PrintToString(bytes);
  }
}

// A short random pass over the fuzz target's seeds, bytes changed, cut and repeated.
TEST(PictureFacts, ChangedPicturesKeepTheReadersInvariants) {
  // Seeds come from the fuzz target's corpus folder. An empty folder fails the test instead of
  // passing it with no rounds.
  std::vector<std::string> seeds;
  for (const auto& file : std::filesystem::directory_iterator(std::string(VELMORA_FUZZ_FOLDER) +
                                                              "/corpus-picture-facts")) {
    seeds.push_back(testing::ReadFile(file.path()));
  }
  ASSERT_FALSE(seeds.empty());
  // A fixed seed makes the 400 rounds the same on every run, so the round number in a failure can
  // be replayed.
  std::mt19937 random(20261213);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = seeds[random() % seeds.size()];
    // Each round makes one to eight changes. The loop stops once the bytes are empty, because the
    // position is drawn modulo their size and a size of zero would divide by zero.
    for (int change = 1 + static_cast<int>(random() % 8); change > 0 && !bytes.empty(); --change) {
      const std::size_t at = random() % bytes.size();
      // Four kinds of change: a random byte, a cut at the position, a copy of up to 63 following
      // bytes inserted at the same place, and one bit flipped. Near the end the copy is shorter,
      // because substr stops at the end of the bytes.
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<char>(random());
          break;
        case 1:
          bytes.resize(at);
          break;
        case 2:
          bytes.insert(at, bytes.substr(at, random() % 64));
          break;
        default:
          bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
          break;
      }
    }
    ASSERT_EQ(CheckPictureFactsInvariants(bytes), "") << "round " << round;
  }
}

// Four threads each read every row five times. Each thread counts its mistakes only in its own
// slot of wrong, so no slot is written by two threads. Only type and shown width are compared.
TEST(PictureFacts, ManyThreadsReadPicturesAtOnce) {
  const std::vector<Row> rows = Rows();
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&rows, &wrong, t] {
      for (int round = 0; round < 5; ++round) {
        for (const Row& row : rows) {
          const PictureFacts facts = Facts(row.bytes, row.declared);
          if (facts.type != row.type || facts.width != row.width) ++wrong[t];
        }
      }
    });
  }
  // Joining first makes every count final, and comparing the whole vectors shows which thread went
  // wrong.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

TEST(PictureFacts, AThumbnailIsTurnedAsThePictureIsShown) {
  Gtk::Main::init_gtkmm_internals();  // the pixbuf wrappers, without a display
  const struct {
    const char* name;
    int width, height;
  } rows[] = {{"turned.jpg", 85, 128}, {"wide.jpg", 128, 72}, {"chart.svg", 128, 64}};
  // Worked sizes with a longest side of 128. turned.jpg is shown 800 x 1200, so it is 128 high and
  // 800 × 128 / 1200 = 85.3, giving 85, wide. wide.jpg (640 x 360) gives 128 x 72, and chart.svg
  // (420 x 210) gives 128 x 64.
  for (const auto& row : rows) {
    const Glib::RefPtr<Gdk::Pixbuf> thumbnail = MakeThumbnail(TakeBytes(Picture(row.name)), 128);
    ASSERT_TRUE(thumbnail) << row.name;
    EXPECT_EQ(thumbnail->get_width(), row.width) << row.name;
    EXPECT_EQ(thumbnail->get_height(), row.height) << row.name;
  }
}

}  // namespace
}  // namespace velmora
