// The invariants of the readers of what the page's scripts send back (the page read and the
// picture channel), checked on any text: the fuzz targets fuzz_page_read and fuzz_picture_channel
// call these after every input.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Reads the text with ParsePageRead and, when it gives an answer, checks:
//  - every size is within 0 and 2^30, and every string is valid UTF-8;
//  - the answer written back as the page-read script writes it (every member, sizes as numbers,
//    attributes in pairs, "h" only when there is hidden markup) reads back to the same answer.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckPageReadInvariants(std::string_view json);

// Reads the text with ParsePictureMessage and, when it gives a message, checks:
//  - every string is valid UTF-8;
//  - a "parsed" message carries no reports;
//  - the message written back as picture-origins.js writes it reads back to the same message.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckPictureMessageInvariants(std::string_view json);

}  // namespace velmora
