// What a picture's own file says of it (its EXIF, XMP and IPTC metadata), as far as a reader
// judging the picture asks: who made it, may it be used, when and where it was taken, with what.
// A field the file does not give stays empty; nothing is guessed from another.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

  // Whether the file says nothing at all, its orientation included.
  bool Empty() const noexcept {
    return camera.empty() && taken.empty() && !latitude && !longitude && creator.empty() &&
           rights.empty() && licence.empty() && orientation == 1;
  }
  bool operator==(const PictureMeta&) const = default;
};

// The longest text a field keeps, in bytes; a longer value is cut at a character.
inline constexpr std::size_t kMostMetaText = 400;

// Text as one line of at most `most` bytes: valid UTF-8 (a byte that is not reads as U+FFFD),
// control characters and runs of blanks as one space, none at the ends, cut at a character.
std::string OneLineText(std::string_view text, std::size_t most = kMostMetaText);

// A value of the metadata as a field keeps it (OneLineText): valid UTF-8 (a byte that is not reads
// as U+FFFD), the language mark of an XMP alternative ("lang=\"x-default\" ") and the alternatives
// after the first dropped, control characters and runs of blanks as one space, none at the ends, at
// most kMostMetaText bytes.
std::string MetaText(std::string_view value);

// The camera from the EXIF make and model: "Canon" and "EOS 5D" give "Canon EOS 5D"; the make is
// not said twice when the model starts with it ("Canon", "Canon EOS 5D"), in any letter case.
std::string CameraName(std::string_view make, std::string_view model);

// A date and time in ISO 8601, "2021-06-05T14:03:09+02:00", from any of the forms the metadata
// writes: EXIF's "2021:06:05 14:03:09", XMP's "2021-06-05T14:03:09.25Z" (the fraction of a second
// dropped), IPTC's "20210605" and "140309+0200", or a date alone ("2021-06-05", "2021-06",
// "2021"). `offset` ("+02:00", EXIF's OffsetTimeOriginal) is added when the value has none. ""
// for anything else: no date ("0000:00:00 00:00:00", blanks), a month, day or hour that cannot
// be, a cut or padded value.
std::string IsoDateTime(std::string_view value, std::string_view offset = {});

// The day of an IsoDateTime, "2021-06-05"; what it has of one for a partial date; "" for "".
std::string_view TakenDay(std::string_view taken);

}  // namespace velmora
