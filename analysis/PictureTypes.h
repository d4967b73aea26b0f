// What a picture is: its type (from its bytes, else its address), the extension a saved copy
// gets, and the hash of its bytes. The Images tool, velmora-analyze and the names of saved
// pictures read a picture's type through these functions, so all of them name it alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/ImageCensus.h"

namespace velmora {

// The picture types a user can pick.
enum class PictureType { Jpeg, Png, Gif, Webp, Avif, Svg, Other };
inline constexpr std::size_t kPictureTypeCount = 7;

// "JPEG", "PNG", "GIF", "WebP", "AVIF", "SVG", "other".
std::string_view PictureTypeName(PictureType type) noexcept;

// The type a user names, in any letter case: "jpeg" (or "jpg"), "png", "gif", "webp", "avif",
// "svg", "other".
std::optional<PictureType> PictureTypeNamed(std::string_view name) noexcept;

// A picture's type: by the MIME type of its bytes (or the one its data: address declares), else
// by the extension of its address's file name; Other when neither names one of the five.
PictureType PictureTypeOf(const CensusImage& picture);

// The extension of a file name, without its dot: "" when it has none (a leading dot starts no
// extension) or when what follows the dot is no extension (only letters and digits, at most
// ten of them).
std::string_view FileExtension(std::string_view name);

// The type of picture files with this extension, in any letter case ("JPG": Jpeg, "bmp":
// Other); nothing for an extension that names no picture file.
std::optional<PictureType> PictureTypeOfExtension(std::string_view extension);

// The extension a saved picture gets, from the type of its bytes: as its address writes it when
// that is an extension of the same type ("JPG", "jpeg"), else the type's usual one; the
// address's own when the type is unknown; "" when neither gives one.
std::string PictureExtension(const CensusImage& picture);

// The hash CensusImage::contentHash holds: SHA-256 of the bytes, in lower-case hex.
std::string ContentHash(std::string_view bytes);

}  // namespace velmora
