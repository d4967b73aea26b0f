// The bytes of a saved page's own pictures, and what they tell of a picture. A saved page holds
// some of its pictures itself: a data: address carries the bytes, a file:// address names them
// on disk. Any other picture was loaded by the engine that showed the page, and only that
// engine can give its bytes without asking the server again.
#pragma once

#include <string>
#include <string_view>

#include "analysis/ImageCensus.h"
#include "tools/AnalyzeCommand.h"

namespace velmora::analyze {

// Fills the picture's type, pixel size (as shown), byte count, content hash and metadata from its
// bytes, as
// the browser's record of pictures does (hosted/PictureFacts.h): a picture is never decoded for
// this, however large it claims to be.
void DescribePicture(std::string_view bytes, CensusImage& picture);

// The bytes of a picture of a saved page: decoded from a data: address, or read from the
// regular file a file:// address names (at most kMaxPictureFile bytes). Bytes that are no
// picture whose size can be read are refused, so a page cannot have a private file copied for a
// picture.
FetchedBytes SavedPageBytes(const CensusImage& picture);

inline constexpr std::size_t kMaxPictureFile = 256u << 20;

}  // namespace velmora::analyze
