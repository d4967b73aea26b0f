// A picture decoded for the viewer from the bytes the engine holds: at the size it is to be shown
// at, never larger than asked and never beyond kMaxViewedPixels, turned as its EXIF orientation
// says, with its frames when it moves.
//
// Where the format allows it the decoder itself works at the smaller size (JPEG at a half, a
// quarter or an eighth; SVG drawn at exactly that size, so it stays sharp when zoomed); every
// other still format is decoded whole only when that stays within kMaxViewedPixels, and scaled
// afterwards. A moving GIF or WebP is kept whole with its frames when its frames stay within
// kMaxAnimatedPixels; beyond that it shows its first frame only.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gdkmm/pixbufanimation.h>
#include <glibmm/bytes.h>

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

// The most pixels a picture is decoded into for the viewer (200 MB at four bytes each).
inline constexpr std::int64_t kMaxViewedPixels = 50'000'000;
// The most pixels of one frame of a moving picture kept with all its frames.
inline constexpr std::int64_t kMaxAnimatedPixels = 4096 * 4096;

struct DecodedPicture {
  // The picture as shown, at the size decoded; null when the bytes are no picture gdk-pixbuf reads
  // or it would take more than kMaxViewedPixels to decode.
  Glib::RefPtr<Gdk::Pixbuf> still;
  // Its frames, at the picture's own size, when it moves; null otherwise.
  Glib::RefPtr<Gdk::PixbufAnimation> animation;
  // The picture's own size as shown (its EXIF orientation applied); 0 when unknown.
  int width = 0;
  int height = 0;
  // An SVG: it can be drawn again at any size.
  bool scalable = false;
  std::string type;
};

// The picture `bytes` hold fitted into `boxWidth` x `boxHeight` (as shown: a turned picture is
// fitted turned), never made larger than its own size unless it is scalable, and never more than
// kMaxViewedPixels. Usable on any thread.
DecodedPicture DecodePicture(const Glib::RefPtr<Glib::Bytes>& bytes, int boxWidth, int boxHeight);

// DecodePicture on a worker thread, with the bytes themselves (no copy); `done` gets the result
// on the main context. The function returned cancels: `done` is not called after it.
std::function<void()> DecodePictureLater(Glib::RefPtr<Glib::Bytes> bytes, int boxWidth,
                                         int boxHeight, std::function<void(DecodedPicture)> done);

}  // namespace velmora
