// The engine's record of a page's pictures and the census it joins, made up for the benchmarks:
// of `count` pictures, two fifths by their own URL, a fifth after a redirect, a fifth at the
// smaller size of their srcset, a fifth that only the engine names (backgrounds).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/ImageCensus.h"
#include "analysis/LoadedPictures.h"

namespace velmora::bench {

struct LoadedRecord {
  std::vector<CensusImage> census;
  std::vector<LoadedPicture> loaded;
  std::vector<std::string> links;  // pair 1 of the gallery: the first tenth of the census
  std::vector<std::string> names;
};

LoadedRecord MakeLoadedRecord(std::size_t count);

}  // namespace velmora::bench
