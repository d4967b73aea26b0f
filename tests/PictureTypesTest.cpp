// A picture's type, the extension a saved copy gets and the hash of its bytes, through tables.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "analysis/PictureTypes.h"
#include "support/CensusPictures.h"

namespace velmora {
namespace {

using testing::Pic;

TEST(PictureTypeOf, TheBytesTypeFirstThenTheAddress) {
  const struct {
    CensusImage picture;
    PictureType expected;
  } cases[] = {
      {Pic("http://h/photo.jpg", 0, 0, "image/webp"), PictureType::Webp},
      {Pic("http://h/a/photo.JPEG?x=1.png"), PictureType::Jpeg},
      {Pic("data:image/svg+xml;base64,PHN2Zz4="), PictureType::Svg},
      {Pic("http://h/x", 0, 0, "IMAGE/GIF; charset=binary"), PictureType::Gif},
      {Pic("http://h/x.avif", 0, 0, "image/bmp"), PictureType::Other},
      {Pic("http://h/picture"), PictureType::Other},
      {Pic("https://h/p.apng"), PictureType::Png},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureTypeOf(c.picture), c.expected) << c.picture.url;

  for (std::size_t i = 0; i < kPictureTypeCount; ++i) {
    const auto type = static_cast<PictureType>(i);
    EXPECT_EQ(PictureTypeNamed(PictureTypeName(type)), type);
  }
  EXPECT_EQ(PictureTypeNamed("JPG"), PictureType::Jpeg);
  EXPECT_EQ(PictureTypeNamed("tiff"), std::nullopt);
}

TEST(PictureExtension, FromTheBytesSpelledAsTheAddressSpellsIt) {
  const struct {
    CensusImage picture;
    std::string expected;
  } cases[] = {
      {Pic("http://h/photo.jpg", 0, 0, "image/webp"), "webp"},
      {Pic("http://h/photo.JPG", 0, 0, "image/jpeg"), "JPG"},
      {Pic("http://h/photo.php?id=3", 0, 0, "image/png"), "png"},
      {Pic("http://h/photo.php?id=3"), "php"},
      {Pic("data:image/gif;base64,R0lG"), "gif"},
      {Pic("http://h/photo.jpg", 0, 0, "image/jxl"), "jxl"},
      {Pic("http://h/photo.jpg", 0, 0, "image/x-unheard-of"), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureExtension(c.picture), c.expected) << c.picture.url << " " << c.picture.type;
  }
}

TEST(PictureFormats, EachTypeAndExtensionNamesOneRow) {
  std::set<std::string> types;
  std::set<std::string> extensions;
  for (const PictureFormat& format : kPictureFormats) {
    for (std::string_view type : format.otherMimeTypes) {
      if (!type.empty()) {
        EXPECT_TRUE(types.insert(std::string(type)).second) << type;
      }
    }
    EXPECT_TRUE(types.insert(std::string(format.mimeType)).second) << format.mimeType;
    EXPECT_TRUE(extensions.insert(std::string(format.extension)).second) << format.extension;
    for (std::string_view extension : format.otherExtensions) {
      if (!extension.empty()) {
        EXPECT_TRUE(extensions.insert(std::string(extension)).second) << extension;
      }
    }
    EXPECT_EQ(PictureFormatOfType(format.mimeType), &format);
    EXPECT_EQ(PictureFormatOfExtension(format.extension), &format);
  }
}

TEST(PictureFormats, ByTypeAndByExtension) {
  const struct {
    const char* type;
    const char* shortName;  // "" for no row
    const char* extension;
  } byType[] = {
      {"image/jpeg", "JPEG", "jpg"},
      {"IMAGE/PJPEG; q=0.5", "JPEG", "jpg"},
      {" image/jpg ", "JPEG", "jpg"},
      {"image/x-icon", "ICO", "ico"},
      {"image/x-ms-bmp", "BMP", "bmp"},
      {"image/apng", "APNG", "apng"},
      {"image/svg+xml", "SVG", "svg"},
      {"image/jxl", "", ""},
      {"text/html", "", "html"},
      {"application/pdf", "", "pdf"},
      {"", "", ""},
  };
  for (const auto& row : byType) {
    const PictureFormat* format = PictureFormatOfType(row.type);
    EXPECT_EQ(format != nullptr ? format->shortName : "", row.shortName) << row.type;
    EXPECT_EQ(ExtensionForContentType(row.type), row.extension) << row.type;
  }
  const struct {
    const char* extension;
    std::optional<PictureType> type;
  } byExtension[] = {{"JPEG", PictureType::Jpeg},  {"jfif", PictureType::Jpeg},
                     {"apng", PictureType::Png},   {"svgz", PictureType::Svg},
                     {"tiff", PictureType::Other}, {"cur", PictureType::Other},
                     {"html", std::nullopt},       {"", std::nullopt}};
  for (const auto& row : byExtension) {
    EXPECT_EQ(PictureTypeOfExtension(row.extension), row.type) << row.extension;
  }
}

TEST(PictureFormats, NamesOfKeptFilesFollowTheirType) {
  const struct {
    const char* name;
    const char* type;
    const char* added;     // WithExtensionFor
    const char* replaced;  // WithExtensionOfType
  } rows[] = {
      {"photo", "image/jpeg; charset=x", "photo.jpg", "photo.jpg"},
      {"photo.gif", "image/png", "photo.gif", "photo.png"},
      {"photo.JPEG", "image/jpeg", "photo.JPEG", "photo.JPEG"},
      {"photo.jpg", "image/webp", "photo.jpg", "photo.webp"},
      {"anim.png", "image/apng", "anim.png", "anim.png"},
      {"scan.tiff", "image/tiff", "scan.tiff", "scan.tiff"},
      {"icon.bmp", "image/x-icon", "icon.bmp", "icon.ico"},
      {"report", "application/pdf", "report.pdf", "report.pdf"},
      {"photo", "application/x-unknown", "photo", "photo"},
      {"photo.jpg", "image/x-unheard-of", "photo.jpg", "photo.jpg"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(WithExtensionFor(row.name, row.type), row.added) << row.name << " " << row.type;
    EXPECT_EQ(WithExtensionOfType(row.name, row.type), row.replaced) << row.name << " " << row.type;
  }
}

TEST(ContentHash, IsSha256InHex) {
  EXPECT_EQ(ContentHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace velmora
