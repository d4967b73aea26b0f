// What pictures' bytes say of them: real pictures of every type the browser shows, a photograph
// turned by its EXIF orientation, bytes cut short, a type declared wrongly, and bytes that are no
// picture at all. The answers are those of the record of pictures, velmora-analyze and the
// thumbnails alike, since all three read pictures through ReadPictureFacts.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <string>
#include <thread>
#include <vector>

#include "hosted/PictureFacts.h"
#include "hosted/Thumbnail.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempFolder.h"

namespace velmora {
namespace {

std::string Picture(const std::string& name) {
  return testing::ReadFile(std::string(VELMORA_TEST_DATA) + "/pictures/" + name);
}

PictureFacts Facts(const std::string& bytes, const std::string& declared) {
  return ReadPictureFacts(TakeBytes(bytes)->gobj(), declared);
}

struct Row {
  const char* what;
  std::string bytes;
  const char* declared;
  const char* type;
  int storedWidth, storedHeight;
  int width, height;  // as shown
  int orientation;
};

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
    const PictureFacts facts = Facts(row.bytes, row.declared);
    EXPECT_EQ(facts.type, row.type);
    EXPECT_EQ(facts.storedWidth, row.storedWidth);
    EXPECT_EQ(facts.storedHeight, row.storedHeight);
    EXPECT_EQ(facts.width, row.width);
    EXPECT_EQ(facts.height, row.height);
    EXPECT_EQ(facts.orientation, row.orientation);
    // Every picture has its hash; what is no picture has none.
    EXPECT_EQ(facts.contentHash.size(), facts.type.empty() ? 0u : 64u);
  }
}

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
    EXPECT_EQ(
        ReadPictureFacts(TakeBytes(Picture(file.name))->gobj(), "", ContentHashing::No).contentHash,
        "")
        << file.name << ": not asked for";
  }
}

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
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

TEST(PictureFacts, AThumbnailIsTurnedAsThePictureIsShown) {
  Gtk::Main::init_gtkmm_internals();  // the pixbuf wrappers, without a display
  const struct {
    const char* name;
    int width, height;
  } rows[] = {{"turned.jpg", 85, 128}, {"wide.jpg", 128, 72}, {"chart.svg", 128, 64}};
  for (const auto& row : rows) {
    const Glib::RefPtr<Gdk::Pixbuf> thumbnail = MakeThumbnail(TakeBytes(Picture(row.name)), 128);
    ASSERT_TRUE(thumbnail) << row.name;
    EXPECT_EQ(thumbnail->get_width(), row.width) << row.name;
    EXPECT_EQ(thumbnail->get_height(), row.height) << row.name;
  }
}

}  // namespace
}  // namespace velmora
