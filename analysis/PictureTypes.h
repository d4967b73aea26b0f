// What a picture is: its type (from its bytes, else its address), the extension a saved copy
// gets, and the hash of its bytes. The Images tool, velmora-analyze and the names of saved
// pictures read a picture's type through these functions, so all of them name it alike.
//
// Every kind of picture file the program knows is one row of kPictureFormats: its MIME types,
// the name a caption gives it, its extensions and the type a user picks it by.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/ImageCensus.h"

namespace velmora {

// The picture types a user can pick.
enum class PictureType { Jpeg, Png, Gif, Webp, Avif, Svg, Other };
inline constexpr std::size_t kPictureTypeCount = 7;

// One kind of picture file.
struct PictureFormat {
  std::string_view mimeType;                        // as a signature of its bytes names it
  std::array<std::string_view, 2> otherMimeTypes;   // as servers also call it; "" for none
  std::string_view shortName;                       // in captions: "JPEG"
  std::string_view extension;                       // its usual extension, without the dot
  std::array<std::string_view, 3> otherExtensions;  // "" for none
  PictureType type;                                 // the type a user picks it by
};

// The first row of each type but Other gives the type its name.
inline constexpr std::array<PictureFormat, 10> kPictureFormats{{
    {"image/jpeg",
     {"image/pjpeg", "image/jpg"},
     "JPEG",
     "jpg",
     {"jpeg", "jpe", "jfif"},
     PictureType::Jpeg},
    {"image/png", {}, "PNG", "png", {}, PictureType::Png},
    {"image/apng", {}, "APNG", "apng", {}, PictureType::Png},
    {"image/gif", {}, "GIF", "gif", {}, PictureType::Gif},
    {"image/webp", {}, "WebP", "webp", {}, PictureType::Webp},
    {"image/avif", {}, "AVIF", "avif", {}, PictureType::Avif},
    {"image/svg+xml", {}, "SVG", "svg", {"svgz"}, PictureType::Svg},
    {"image/bmp", {"image/x-ms-bmp"}, "BMP", "bmp", {}, PictureType::Other},
    {"image/vnd.microsoft.icon", {"image/x-icon"}, "ICO", "ico", {"cur"}, PictureType::Other},
    {"image/tiff", {}, "TIFF", "tif", {"tiff"}, PictureType::Other},
}};

// The row of a MIME type, in any letter case, its parameters ("; charset=...") left out; null
// for a type that is no row's.
const PictureFormat* PictureFormatOfType(std::string_view mimeType) noexcept;

// The row of an extension without its dot, in any letter case; null for one that is no row's.
const PictureFormat* PictureFormatOfExtension(std::string_view extension) noexcept;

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

// The usual extension of a content type ("jpg" for "image/jpeg; q=1", "html" for "text/html"),
// "" when it is not one we know.
std::string_view ExtensionForContentType(std::string_view contentType);

// `name` with the content type's extension added when it has no extension of its own.
std::string WithExtensionFor(std::string name, std::string_view contentType);

// `name` with the extension its bytes' type calls for: a picture of type image/webp named
// "photo.jpg" is "photo.webp", one named "photo" is "photo.webp"; an extension that is one of the
// type's own ("jpeg" for image/jpeg, in any letter case) stays, and a type we do not know changes
// nothing.
std::string WithExtensionOfType(std::string name, std::string_view contentType);

// The hash CensusImage::contentHash holds: SHA-256 of the bytes, in lower-case hex.
std::string ContentHash(std::string_view bytes);

}  // namespace velmora
