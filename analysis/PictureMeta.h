// What a picture's own file says of it (its EXIF, XMP and IPTC metadata), as far as a reader
// judging the picture asks: who made it, may it be used, when and where it was taken, with what.
// A field the file does not give stays empty; nothing is guessed from another.
#pragma once

#include <optional>
#include <string>

namespace velmora {

struct PictureMeta {
  // The camera's make and model, "Canon EOS 5D".
  std::string camera;
  // When it was taken, ISO 8601 ("2021-06-05T14:03:09", with an offset where the file gives one).
  std::string taken;
  // The position it was taken at, in decimal degrees, north and east positive.
  std::optional<double> latitude;
  std::optional<double> longitude;
  // The author, photographer or by-line.
  std::string creator;
  // The copyright notice.
  std::string rights;
  // The address or words of the licence (xmpRights:WebStatement, cc:license).
  std::string licence;
  // The EXIF orientation, 1 (as stored) to 8; from 5 on the picture is shown turned a quarter, so
  // its size as stored is its size as shown with width and height swapped.
  int orientation = 1;

  bool Empty() const noexcept {
    return camera.empty() && taken.empty() && !latitude && !longitude && creator.empty() &&
           rights.empty() && licence.empty();
  }
  bool operator==(const PictureMeta&) const = default;
};

}  // namespace velmora
