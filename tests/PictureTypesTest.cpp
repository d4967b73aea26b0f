// A picture's type, the extension a saved copy gets and the hash of its bytes, through tables.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/PictureTypes.h"
#include "support/CensusPictures.h"

namespace velmora {
namespace {

using testing::Pic;

// A MIME type, matched without regard to case and ignoring its parameters, wins over the address.
// A known but unlisted MIME type like image/bmp gives Other even with ".avif" in the address.
// Without one, the extension before any query decides ("JPEG?x=1.png" is JPEG), and a data: URL
// gives its media type.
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

  // Every type's name must map back to that type.
  for (std::size_t i = 0; i < kPictureTypeCount; ++i) {
    const auto type = static_cast<PictureType>(i);
    EXPECT_EQ(PictureTypeNamed(PictureTypeName(type)), type);
  }
  // "JPG" is accepted as a name for JPEG, while "tiff" names no type.
  EXPECT_EQ(PictureTypeNamed("JPG"), PictureType::Jpeg);
  EXPECT_EQ(PictureTypeNamed("tiff"), std::nullopt);
}

// The MIME type decides the extension, but when it agrees with the address the address's spelling
// ("JPG") is kept. Without a MIME type the address's own extension is used, even "php". An unknown
// MIME type gives "".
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

TEST(ContentHash, IsSha256InHex) {
  // The hash is SHA-256 written as 64 lowercase hex digits.
  EXPECT_EQ(ContentHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace velmora
