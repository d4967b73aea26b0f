#include "analysis/PictureTypes.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "analysis/TextSearch.h"
#include "common/KeptFiles.h"

namespace velmora {

namespace {

using text::EqualNoCase;

constexpr std::array<std::string_view, kPictureTypeCount> kTypeNames{"JPEG", "PNG", "GIF",  "WebP",
                                                                     "AVIF", "SVG", "other"};

struct NamedType {
  std::string_view name;
  PictureType type;
};

constexpr std::array<NamedType, 9> kMimeTypes{{
    {"image/jpeg", PictureType::Jpeg},
    {"image/pjpeg", PictureType::Jpeg},
    {"image/jpg", PictureType::Jpeg},
    {"image/png", PictureType::Png},
    {"image/apng", PictureType::Png},
    {"image/gif", PictureType::Gif},
    {"image/webp", PictureType::Webp},
    {"image/avif", PictureType::Avif},
    {"image/svg+xml", PictureType::Svg},
}};

// The extensions of picture files; those of the types the filter does not name are Other.
constexpr std::array<NamedType, 17> kExtensions{{
    {"jpg", PictureType::Jpeg},
    {"jpeg", PictureType::Jpeg},
    {"jpe", PictureType::Jpeg},
    {"jfif", PictureType::Jpeg},
    {"png", PictureType::Png},
    {"apng", PictureType::Png},
    {"gif", PictureType::Gif},
    {"webp", PictureType::Webp},
    {"avif", PictureType::Avif},
    {"svg", PictureType::Svg},
    {"svgz", PictureType::Svg},
    {"bmp", PictureType::Other},
    {"ico", PictureType::Other},
    {"cur", PictureType::Other},
    {"tif", PictureType::Other},
    {"tiff", PictureType::Other},
    {"heic", PictureType::Other},
}};

// An extension is a few letters and digits; anything longer is part of the name.
constexpr std::size_t kMaxExtension = 10;

template <std::size_t N>
std::optional<PictureType> Lookup(const std::array<NamedType, N>& table, std::string_view name) {
  for (const NamedType& known : table) {
    if (EqualNoCase(known.name, name)) return known.type;
  }
  return std::nullopt;
}

bool IsExtensionWord(std::string_view word) {
  return !word.empty() && word.size() <= kMaxExtension &&
         std::all_of(word.begin(), word.end(), [](char c) { return g_ascii_isalnum(c); });
}

// The MIME type of a picture's bytes in lower case, without parameters: what the engine or the
// bytes say, else what its data: address declares; "" when unknown.
std::string MimeOf(const CensusImage& picture) {
  std::string_view type = picture.type;
  if (type.empty() && text::StartsWithNoCase(picture.url, "data:")) {
    type = std::string_view(picture.url).substr(5);
    type = type.substr(0, type.find_first_of(";,"));
  }
  return text::AsciiLowerCopy(text::TrimAsciiBlanks(type.substr(0, type.find(';'))));
}

// The usual extension of a MIME type; for another image/ type whose subtype is a plain word,
// that word ("image/jxl": "jxl").
std::string TypicalExtension(std::string_view mime) {
  if (const std::string_view known = ExtensionForContentType(mime); !known.empty()) {
    return std::string(known);
  }
  if (!mime.starts_with("image/")) return {};
  const std::string_view subtype = mime.substr(6);
  return IsExtensionWord(subtype) ? std::string(subtype) : std::string();
}

}  // namespace

std::string_view PictureTypeName(PictureType type) noexcept {
  return kTypeNames[static_cast<std::size_t>(type)];
}

std::optional<PictureType> PictureTypeNamed(std::string_view name) noexcept {
  if (EqualNoCase(name, "jpg")) return PictureType::Jpeg;
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (EqualNoCase(name, kTypeNames[i])) return static_cast<PictureType>(i);
  }
  return std::nullopt;
}

PictureType PictureTypeOf(const CensusImage& picture) {
  const std::string mime = MimeOf(picture);
  const std::optional<PictureType> type =
      mime.empty() ? Lookup(kExtensions, FileExtension(FileNameOfUri(picture.url)))
                   : Lookup(kMimeTypes, mime);
  return type.value_or(PictureType::Other);
}

std::string_view FileExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = name.substr(dot + 1);
  return IsExtensionWord(extension) ? extension : std::string_view();
}

std::optional<PictureType> PictureTypeOfExtension(std::string_view extension) {
  return Lookup(kExtensions, extension);
}

std::string PictureExtension(const CensusImage& picture) {
  const std::string name = FileNameOfUri(picture.url);
  const std::string own(FileExtension(name));
  const std::string mime = MimeOf(picture);
  if (mime.empty()) return own;
  const std::string typical = TypicalExtension(mime);
  if (!own.empty()) {
    const std::optional<PictureType> ownType = Lookup(kExtensions, own);
    const std::optional<PictureType> bytesType = Lookup(kMimeTypes, mime);
    if (EqualNoCase(own, typical) ||
        (ownType && ownType == bytesType && *ownType != PictureType::Other)) {
      return own;
    }
  }
  // An extension of another picture type would name the bytes wrongly.
  if (typical.empty() && Lookup(kExtensions, own)) return {};
  return typical.empty() ? own : typical;
}

std::string ContentHash(std::string_view bytes) {
  gchar* hex = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out = hex;
  g_free(hex);
  return out;
}

}  // namespace velmora
