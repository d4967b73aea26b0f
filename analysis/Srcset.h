// The srcset attribute of <img> and <source>: its candidates, each a URL with a width ("800w")
// or a density ("2x"), read as a browser reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One candidate of a srcset: the URL as written and its descriptor (width or density).
struct SrcsetCandidate {
  std::string url;
  int width = 0;       // "800w"; 0 when the candidate has a density
  double density = 1;  // "2x"; 1 when it has no descriptor
};

// The candidates of a srcset attribute, in order; a candidate with a descriptor that cannot be
// read is dropped.
std::vector<SrcsetCandidate> ParseSrcset(std::string_view srcset);

}  // namespace velmora
