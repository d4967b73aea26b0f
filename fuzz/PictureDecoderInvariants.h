// The invariants of the viewer's decoder (hosted/PictureDecoder.h) on any bytes, checked by the
// fuzz target fuzz_picture_decoder after every input and by the ordinary suite on its rows.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The input's first four bytes give the box (each side 1 to 4096 pixels, two bytes each, little
// end first); the rest are the picture's bytes. Decodes them with DecodePicture, twice, and
// checks:
//  - both decodings agree (what is made, its size, whether it moves);
//  - a moving picture has its first frame as its still, and its frames stay within
//    kMaxAnimatedPixels;
//  - a still picture fits the box, stays within kMaxViewedPixels, is never larger than its own
//    size unless it is a drawing, and lies as the picture is shown (wide or tall, its EXIF
//    orientation applied);
//  - what gives no size gives no picture.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckPictureDecoderInvariants(std::string_view input);

}  // namespace velmora
