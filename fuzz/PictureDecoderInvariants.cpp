// The checker of the viewer's decoder, shared by its fuzz target and the test suite.
#include "fuzz/PictureDecoderInvariants.h"

#include <gdkmm/wrap_init.h>
#include <glibmm/init.h>

#include <cstdint>
#include <string>

#include "hosted/PictureDecoder.h"

namespace velmora {

namespace {

// Reads the two bytes at `at` and `at + 1`, low byte first, and maps the 16-bit value onto 1 to
// 4096. For example, bytes 0x10 and 0x27 give 10000, 10000 % 4096 = 1808, and so a side of 1809.
// The caller must make sure both bytes exist.
int Side(std::string_view input, std::size_t at) {
  const auto low = static_cast<unsigned char>(input[at]);
  const auto high = static_cast<unsigned char>(input[at + 1]);
  return 1 + (low | high << 8) % 4096;
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Width and height of what was made; 0 x 0 for nothing.
std::pair<int, int> MadeSize(const DecodedPicture& picture) {
  // A decoding with no still counts as 0 x 0, so two decodings that both made nothing compare
  // equal.
  if (!picture.still) return {0, 0};
  return {picture.still->get_width(), picture.still->get_height()};
}

}  // namespace

std::string CheckPictureDecoderInvariants(std::string_view input) {
  // The C++ wrappers of pictures, once, as a program with a window has them.
  static const bool wrappers = (Glib::init(), Gdk::wrap_init(), true);
  // An input under four bytes holds no box and passes unchecked.
  if (!wrappers || input.size() < 4) return {};
  const int boxWidth = Side(input, 0);
  const int boxHeight = Side(input, 2);
  const std::string_view bytes = input.substr(4);
  // The lambda lets the same bytes go through DecodePicture twice, each time wrapped in a fresh
  // Glib::Bytes.
  const auto decode = [&] {
    return DecodePicture(Glib::Bytes::create(bytes.data(), bytes.size()), boxWidth, boxHeight);
  };
  const DecodedPicture picture = decode();
  const DecodedPicture again = decode();
  const auto [width, height] = MadeSize(picture);
  if (MadeSize(again) != MadeSize(picture) ||
      static_cast<bool>(again.animation) != static_cast<bool>(picture.animation) ||
      again.width != picture.width || again.height != picture.height) {
    return "two decodings of the same bytes differ";
  }
  const std::string where = " (" + picture.type + " of " + SizeText(picture.width, picture.height) +
                            " in a box of " + SizeText(boxWidth, boxHeight) + ")";
  // picture.width and picture.height are the picture's own size, while width and height from
  // MadeSize are the size actually made; the checks below compare the two.
  if ((picture.width <= 0 || picture.height <= 0) && (picture.still || picture.animation)) {
    return "a picture of no size was decoded" + where;
  }
  // A moving picture returns here, so the box, pixel-limit and orientation checks below apply only
  // to still pictures.
  if (picture.animation) {
    if (!picture.still) return "a moving picture has no still" + where;
    const std::int64_t frame =
        static_cast<std::int64_t>(picture.animation->get_width()) * picture.animation->get_height();
    if (frame > kMaxAnimatedPixels) return "a moving picture's frames are too large" + where;
    return {};
  }
  if (!picture.still) return {};
  if (width > boxWidth || height > boxHeight) {
    return "the picture, decoded at " + SizeText(width, height) + ", does not fit the box" + where;
  }
  if (static_cast<std::int64_t>(width) * height > kMaxViewedPixels) {
    return "the picture was decoded beyond kMaxViewedPixels" + where;
  }
  // Only a picture not marked scalable is held to its own size.
  if (!picture.scalable && (width > picture.width || height > picture.height)) {
    return "the picture was made larger than itself: " + SizeText(width, height) + where;
  }
  // Wide stays wide and tall stays tall (a quarter turn applied), where rounding cannot tell.
  if ((picture.width >= 2 * picture.height && width >= 4 && height > width) ||
      (picture.height >= 2 * picture.width && height >= 4 && width > height)) {
    return "the picture lies otherwise than shown: " + SizeText(width, height) + where;
  }
  return {};
}

}  // namespace velmora
