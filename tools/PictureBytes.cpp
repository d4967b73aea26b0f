/*
 * Works out what a picture is from its bytes and fetches the bytes of a saved page's own pictures.
 * DeclaredType gives the type hint, and FactsOf wraps borrowed bytes in a GBytes and passes both
 * to ReadPictureFacts. DescribePicture copies those facts into the census entry with content
 * hashing on. SavedPageBytes reads data: and file: addresses, refuses every other scheme, and then
 * uses FactsOf with hashing off only to check that a size can be read.
 */
#include "tools/PictureBytes.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "analysis/PictureTypes.h"
#include "common/KeptFiles.h"
#include "hosted/PictureFacts.h"

namespace velmora::analyze {

namespace {

// What the picture's address or its engine said it is: its type when known, else the type a
// data: address declares or the extension of its file name names.
std::string DeclaredType(const CensusImage& picture) {
  // The compare ignores case, so "DATA:" also counts as a data: address.
  if (!picture.type.empty()) return picture.type;
  const std::string_view url = picture.url;
  if (g_ascii_strncasecmp(url.data(), "data:", 5) == 0) {
    const std::string_view type = url.substr(5);
    // For "data:image/png;base64,..." the rest after the prefix is cut at the first ';' or ',',
    // giving "image/png". "data:,x" gives "". With neither sign present, the whole rest is taken.
    return std::string(type.substr(0, type.find_first_of(";,")));
  }
  // An extension that names no known format gives "".
  const PictureFormat* format = PictureFormatOfExtension(FileExtension(FileNameOfUri(url)));
  return format != nullptr ? std::string(format->mimeType) : std::string();
}

// The facts of bytes held elsewhere, read where they are.
PictureFacts FactsOf(std::string_view bytes, const CensusImage& picture, ContentHashing hashing) {
  // g_bytes_new_static does not copy, so `bytes` must outlive `held`. g_autoptr drops it when the
  // function returns.
  g_autoptr(GBytes) held = g_bytes_new_static(bytes.data(), bytes.size());
  return ReadPictureFacts(held, DeclaredType(picture), hashing);
}

}  // namespace

void DescribePicture(std::string_view bytes, CensusImage& picture) {
  const PictureFacts facts = FactsOf(bytes, picture, ContentHashing::Yes);
  // Facts that came back empty or zero leave the earlier values in place. Width and height are
  // taken together, so the pair never mixes two sources.
  if (!facts.type.empty()) picture.type = facts.type;
  if (facts.width > 0) {
    picture.width = facts.width;
    picture.height = facts.height;
  }
  picture.bytes = bytes.size();
  picture.contentHash = facts.contentHash;
  if (!facts.meta.Empty()) picture.meta = facts.meta;
}

FetchedBytes SavedPageBytes(const CensusImage& picture) {
  FetchedBytes out;
  const std::string& url = picture.url;
  // A data: address carries its own bytes, and a malformed one stops here with a reason.
  if (g_ascii_strncasecmp(url.c_str(), "data:", 5) == 0) {
    std::optional<DataUri> data = DecodeDataUri(url);
    if (!data) {
      out.whyNot = "not a well-formed data: address";
      return out;
    }
    out.bytes = std::move(data->bytes);
  } else if (g_ascii_strncasecmp(url.c_str(), "file:", 5) == 0) {
    // Null when the address does not name a local file.
    gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
    if (path == nullptr) {
      out.whyNot = "not a file on this computer";
      return out;
    }
    GStatBuf info;
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    // The file is stat'ed before it is read. Directories, devices and pipes are refused, and a
    // file over kMaxPictureFile is turned away by its reported size without being loaded.
    if (g_stat(path, &info) != 0) {
      out.whyNot = std::string("cannot read '") + path + "': " + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
      out.whyNot = std::string("'") + path + "' is not a file";
    } else if (static_cast<std::size_t>(info.st_size) > kMaxPictureFile) {
      out.whyNot = std::string("'") + path + "' is too large for a picture";
    } else if (!g_file_get_contents(path, &contents, &length, &error)) {
      out.whyNot = std::string("cannot read: ") + error->message;
      g_error_free(error);
    } else {
      out.bytes.emplace(contents, length);
      g_free(contents);
    }
    // The path is freed on every branch. When no bytes were read, `whyNot` already holds the
    // reason.
    g_free(path);
    if (!out.bytes) return out;
  } else {
    out.whyNot = "not loaded: use --live";
    return out;
  }
  // A stored width of 0 means no picture size could be read. No hash is made because only this
  // check needs the facts.
  if (FactsOf(*out.bytes, picture, ContentHashing::No).storedWidth == 0) {
    out.bytes.reset();
    out.whyNot = "not a picture this program can read";
  }
  return out;
}

}  // namespace velmora::analyze
