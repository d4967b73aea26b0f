// Everything known about one picture, as a reader judging it reads it: where it is and where it
// was found, its size, type and bytes, what the page says of it and what its file says. The
// viewer's side pane and the grid's tooltip show these same lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/PictureEntries.h"

namespace velmora {

enum class FactKind {
  Address,      // the picture's address
  FoundOn,      // the page it was found on
  Size,         // "800 × 1200", with "(stored 1200 × 800)" when the file is turned
  Type,         // "JPEG"
  Bytes,        // "34 KB"
  Alt,          // the alt text
  Title,        // the element's title attribute
  Caption,      // the caption of its figure
  PageLicence,  // the licence the page declares
  Camera,
  Taken,     // ISO 8601, as the file gives it
  Position,  // "48.858370, 2.294481": latitude and longitude in decimal degrees
  Creator,
  Rights,
  Licence,  // the licence the file names
};

struct PictureFact {
  FactKind kind;
  std::string label;  // "Alt text", "Taken", ...
  std::string value;

  bool operator==(const PictureFact&) const = default;
};

// The facts known of `entry`, in the order of FactKind; a fact nobody gives is left out, never
// shown empty or guessed. `pageUrl` is the page analysed (an entry found on no other page was
// found there); `pageLicence` the licence that page declares ("" when none).
std::vector<PictureFact> FactsAbout(const PictureEntry& entry, std::string_view pageUrl,
                                    std::string_view pageLicence);

// "800 × 1200", "1440 px wide" (a srcset's width alone): the size as shown; "" when unknown.
std::string ShownSizeText(const CensusImage& picture);
// "JPEG": the short name of the picture's type, from its bytes' type, else from its address; ""
// when neither tells.
std::string ShownTypeName(const CensusImage& picture);

// "48.858370, 2.294481": a position as the Position fact and Copy give it; "" without both.
std::string PositionText(const PictureMeta& meta);

}  // namespace velmora
