#include "analysis/PictureTypes.h"

#include <glib.h>

#include <algorithm>

#include "analysis/TextSearch.h"
#include "common/KeptFiles.h"

namespace velmora {

namespace {

using text::EqualNoCase;

// An extension is a few letters and digits; anything longer is part of the name.
constexpr std::size_t kMaxExtension = 10;

// A MIME type without its parameters and the blanks around it.
std::string_view BareType(std::string_view type) {
  return text::TrimAsciiBlanks(type.substr(0, type.find(';')));
}

// Where the extension of a name starts, at its dot; the name's size when it has none (a leading
// dot starts no extension).
std::size_t ExtensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

std::optional<PictureType> TypeOf(const PictureFormat* format) {
  return format != nullptr ? std::optional<PictureType>(format->type) : std::nullopt;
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
  return text::AsciiLowerCopy(BareType(type));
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

const PictureFormat* PictureFormatOfType(std::string_view mimeType) noexcept {
  mimeType = BareType(mimeType);
  for (const PictureFormat& format : kPictureFormats) {
    if (EqualNoCase(format.mimeType, mimeType) ||
        std::any_of(format.otherMimeTypes.begin(), format.otherMimeTypes.end(),
                    [&](std::string_view other) {
                      return !other.empty() && EqualNoCase(other, mimeType);
                    })) {
      return &format;
    }
  }
  return nullptr;
}

const PictureFormat* PictureFormatOfExtension(std::string_view extension) noexcept {
  if (extension.empty()) return nullptr;
  for (const PictureFormat& format : kPictureFormats) {
    if (EqualNoCase(format.extension, extension) ||
        std::any_of(format.otherExtensions.begin(), format.otherExtensions.end(),
                    [&](std::string_view other) { return EqualNoCase(other, extension); })) {
      return &format;
    }
  }
  return nullptr;
}

std::string_view PictureTypeName(PictureType type) noexcept {
  if (type == PictureType::Other) return "other";
  const auto named = std::find_if(kPictureFormats.begin(), kPictureFormats.end(),
                                  [type](const PictureFormat& f) { return f.type == type; });
  return named != kPictureFormats.end() ? named->shortName : "other";
}

std::optional<PictureType> PictureTypeNamed(std::string_view name) noexcept {
  if (EqualNoCase(name, "jpg")) return PictureType::Jpeg;
  for (std::size_t i = 0; i < kPictureTypeCount; ++i) {
    const auto type = static_cast<PictureType>(i);
    if (EqualNoCase(name, PictureTypeName(type))) return type;
  }
  return std::nullopt;
}

PictureType PictureTypeOf(const CensusImage& picture) {
  const std::string mime = MimeOf(picture);
  const PictureFormat* format =
      mime.empty() ? PictureFormatOfExtension(FileExtension(FileNameOfUri(picture.url)))
                   : PictureFormatOfType(mime);
  return TypeOf(format).value_or(PictureType::Other);
}

std::string_view FileExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = name.substr(dot + 1);
  return IsExtensionWord(extension) ? extension : std::string_view();
}

std::optional<PictureType> PictureTypeOfExtension(std::string_view extension) {
  return TypeOf(PictureFormatOfExtension(extension));
}

std::string PictureExtension(const CensusImage& picture) {
  const std::string name = FileNameOfUri(picture.url);
  const std::string own(FileExtension(name));
  const std::string mime = MimeOf(picture);
  if (mime.empty()) return own;
  const std::string typical = TypicalExtension(mime);
  if (!own.empty()) {
    const std::optional<PictureType> ownType = PictureTypeOfExtension(own);
    const std::optional<PictureType> bytesType = TypeOf(PictureFormatOfType(mime));
    if (EqualNoCase(own, typical) ||
        (ownType && ownType == bytesType && *ownType != PictureType::Other)) {
      return own;
    }
  }
  // An extension of another picture type would name the bytes wrongly.
  if (typical.empty() && PictureFormatOfExtension(own) != nullptr) return {};
  return typical.empty() ? own : typical;
}

std::string_view ExtensionForContentType(std::string_view contentType) {
  if (const PictureFormat* format = PictureFormatOfType(contentType)) return format->extension;
  // What else a download may be.
  struct Known {
    std::string_view type;
    std::string_view extension;
  };
  static constexpr std::array<Known, 5> kDocuments{{
      {"text/html", "html"},
      {"text/plain", "txt"},
      {"application/pdf", "pdf"},
      {"application/zip", "zip"},
      {"application/json", "json"},
  }};
  contentType = BareType(contentType);
  for (const Known& known : kDocuments) {
    if (EqualNoCase(known.type, contentType)) return known.extension;
  }
  return {};
}

std::string WithExtensionFor(std::string name, std::string_view contentType) {
  const std::string_view extension = ExtensionForContentType(contentType);
  if (ExtensionStart(name) == name.size() && !extension.empty()) {
    name.append(".").append(extension);
  }
  return name;
}

std::string WithExtensionOfType(std::string name, std::string_view contentType) {
  const std::string_view wanted = ExtensionForContentType(contentType);
  if (wanted.empty()) return name;
  const std::size_t split = ExtensionStart(name);
  if (split < name.size()) {
    // One of the type's own extensions stays, as does one of a format of the same picture type
    // (a .png for image/apng).
    const PictureFormat* own = PictureFormatOfExtension(std::string_view(name).substr(split + 1));
    const PictureFormat* bytes = PictureFormatOfType(contentType);
    if (EqualNoCase(std::string_view(name).substr(split + 1), wanted) ||
        (own != nullptr && bytes != nullptr &&
         (own == bytes || (own->type == bytes->type && own->type != PictureType::Other)))) {
      return name;
    }
    name.erase(split);
  }
  return name.append(".").append(wanted);
}

std::string ContentHash(std::string_view bytes) {
  g_autofree gchar* hex = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return hex;
}

}  // namespace velmora
