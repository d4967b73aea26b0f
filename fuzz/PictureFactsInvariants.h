// The invariants of the picture reader (hosted/PictureFacts.h) on any bytes, checked by the fuzz
// target fuzz_picture_facts after every input and by a random pass of the ordinary suite.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Reads the bytes with ReadPictureFacts, declared as the type their first byte picks (none, a
// JPEG, a PNG, a WebP, anything), and checks:
//  - the same bytes read again give the same facts;
//  - the size as shown is the stored size, turned for an orientation of 5 to 8; the orientation
//    is 1 to 8; sizes are never negative;
//  - every text of the metadata is valid UTF-8 of at most kMostMetaText bytes, on one line
//    (no control character, no two blanks in a row, none at the ends); the time taken is "" or
//    an ISO 8601 time that reads as itself; the position is both coordinates or neither, each on
//    the globe;
//  - what is no picture says nothing of itself.
// Then the same text checks for the metadata's text readers on the bytes as text: MetaText,
// CameraName and IsoDateTime give what they give again when given their own answer.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckPictureFactsInvariants(std::string_view bytes);

}  // namespace velmora
