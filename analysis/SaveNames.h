// The names pictures are saved under: a pattern of parts ({n}, {name}, {title}, ...) made into
// safe file names, numbered where two would be the same, and the folder a page's pictures are
// offered in. The Images tool and velmora-analyze name saved pictures through these functions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ImageCensus.h"

namespace velmora {

// How saved pictures are named: text with the parts
//   {n}      the picture's place in the saved set, from 1
//   {name}   its address's file name without a picture extension ("image" when there is none)
//   {host}   its address's host ("" for data: and file: pictures)
//   {title}  the page's title
//   {w} {h}  its size in pixels (0 when unknown)
//   {ext}    PictureExtension
//   {creator} who made it, as its file's metadata says ("" when it does not)
//   {taken}  the day it was taken, "2021-06-05", as its file's metadata says ("" when it does not)
//   {alt}    the page's alt text for it ("" when there is none)
// Every name ends in the picture's extension: it is added when the pattern does not give it.
class NamePattern {
 public:
  static constexpr std::string_view kDefault = "{name}";

  // The pattern, or nothing with `error` saying what is wrong: it is empty, or it names a part
  // that does not exist. A brace that starts no part is plain text.
  static std::optional<NamePattern> Parse(std::string_view pattern, std::string& error);

  // The name of one picture, safe as a file name (SafeFileName): no "/" (every "/" and "\" of
  // the parts and the pattern becomes "_"), no control character, never "." or "..", never
  // empty, at most about 200 bytes.
  std::string NameFor(const CensusImage& picture, int n, std::string_view title) const;

 private:
  enum class Part {
    Text,
    Number,
    Name,
    Host,
    Title,
    Width,
    Height,
    Extension,
    Creator,
    Taken,
    Alt
  };
  struct Piece {
    Part part;
    std::string text;
  };
  explicit NamePattern(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
  std::vector<Piece> pieces_;
};

// The names of pictures saved together into one folder, in their order: NameFor with n from 1;
// a name an earlier picture of the set has (in any letter case) is numbered ("a (1).png"), so
// no two are the same.
std::vector<std::string> NamesForSaving(const std::vector<const CensusImage*>& pictures,
                                        const NamePattern& pattern, std::string_view title);

// The folder a page's pictures are offered in, below the download folder: "<host>/<title>",
// each made safe as a file name; "Images" for a page without a host, "Untitled" for one
// without a title. Blanks and line breaks in the title count as one space.
std::filesystem::path PageFolder(std::string_view pageUrl, std::string_view title);

}  // namespace velmora
