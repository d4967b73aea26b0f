// Census entries for tests of the choosing, naming and typing of pictures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "analysis/ImageCensus.h"

namespace velmora::testing {

// A picture at `url` as the census lists it, with its size, its bytes' type and their number.
inline CensusImage Pic(std::string url, int width = 0, int height = 0, std::string type = "",
                       std::uint64_t bytes = 0) {
  CensusImage picture;
  picture.url = std::move(url);
  picture.name = ImageFileName(picture.url);
  picture.width = width;
  picture.height = height;
  picture.type = std::move(type);
  picture.bytes = bytes;
  return picture;
}

}  // namespace velmora::testing
