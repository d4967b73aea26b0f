#include "hosted/PictureFacts.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gexiv2/gexiv2.h>
#include <gio/gio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "analysis/PictureTypes.h"
#include "analysis/TextSearch.h"

namespace velmora {

namespace {

// The signature of a type is in the first bytes.
constexpr gsize kSniffBytes = 4096;
// The header is fed to the size reader in pieces this big until it tells the size.
constexpr gsize kHeaderPiece = 64 * 1024;

// "image/PNG; charset=x" as "image/png".
std::string BareType(std::string_view type) {
  type = type.substr(0, type.find(';'));
  while (!type.empty() && g_ascii_isspace(type.back())) type.remove_suffix(1);
  while (!type.empty() && g_ascii_isspace(type.front())) type.remove_prefix(1);
  return text::AsciiLowerCopy(type);
}

// A type that says nothing about the bytes: they may well be a picture.
bool IsVagueType(std::string_view type) {
  return type.empty() || type == "application/octet-stream" || type == "binary/octet-stream" ||
         type == "text/plain" || type == "application/unknown";
}

// The type of the bytes when they are a picture, else "". The signature wins over the declared
// type; an SVG (text, no signature of its own when its root comes late) is taken at its word.
std::string TypeOf(std::string_view data, const std::string& declared) {
  if (data.empty()) return {};
  gboolean uncertain = FALSE;
  g_autofree gchar* guessed =
      g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(data.data()),
                           std::min<gsize>(data.size(), kSniffBytes), &uncertain);
  g_autofree gchar* mime = guessed != nullptr ? g_content_type_get_mime_type(guessed) : nullptr;
  const std::string sniffed = mime != nullptr ? mime : "";
  if (sniffed.starts_with("image/")) return sniffed;
  if (declared.starts_with("image/svg") && (sniffed == "application/xml" || sniffed == "text/xml" ||
                                            sniffed == "text/plain" || sniffed == "text/html")) {
    return "image/svg+xml";
  }
  if (declared.starts_with("image/") && (uncertain || IsVagueType(sniffed))) return declared;
  return {};
}

struct StoredSize {
  int width = 0;
  int height = 0;
};

void on_loader_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  auto* size = static_cast<StoredSize*>(data);
  size->width = std::max(width, 0);
  size->height = std::max(height, 0);
  // A size of 0 x 0 tells the loader to make no picture: a huge one is never allocated.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The pixel size the header gives; 0 x 0 when no reader of the type can read it.
StoredSize StoredSizeOf(std::string_view data, const std::string& type) {
  StoredSize size;
  // A WebP's size is read from its header by libwebp: the WebP loader makes the whole canvas the
  // header names before it tells the size, whatever size it is told to make.
  if (type == "image/webp") {
    if (!WebPGetInfo(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), &size.width,
                     &size.height)) {
      return {};
    }
    return size;
  }
  g_autoptr(GdkPixbufLoader) loader = NewPictureLoader(type);
  if (loader == nullptr) return {};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_loader_size_prepared), &size);
  for (gsize at = 0; at < data.size() && size.width == 0; at += kHeaderPiece) {
    const gsize length = std::min(kHeaderPiece, data.size() - at);
    if (!gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(data.data() + at), length,
                                 nullptr)) {
      break;
    }
  }
  // Closing reads what the loader kept back (an SVG tells its size only then); it fails for the
  // picture it was told not to make.
  gdk_pixbuf_loader_close(loader, nullptr);
  g_signal_handlers_disconnect_by_data(loader, &size);
  if (size.width == 0 || size.height == 0) return {};
  return size;
}

// The first of `tags` the metadata gives a value for, as a field keeps it; "" when none does.
std::string FirstText(GExiv2Metadata* metadata, std::initializer_list<const char*> tags) {
  for (const char* tag : tags) {
    GError* error = nullptr;
    g_autofree gchar* value = gexiv2_metadata_try_get_tag_string(metadata, tag, &error);
    g_clear_error(&error);
    if (value == nullptr) continue;
    std::string text = MetaText(value);
    if (!text.empty()) return text;
  }
  return {};
}

// When the picture was taken: the EXIF time it was taken (or, without one, written), then what
// XMP and IPTC say; the first that is a real date wins.
std::string TakenOf(GExiv2Metadata* metadata) {
  std::string taken = IsoDateTime(FirstText(metadata, {"Exif.Photo.DateTimeOriginal"}),
                                  FirstText(metadata, {"Exif.Photo.OffsetTimeOriginal"}));
  if (taken.empty()) {
    taken = IsoDateTime(FirstText(metadata, {"Exif.Image.DateTime"}),
                        FirstText(metadata, {"Exif.Photo.OffsetTime"}));
  }
  if (taken.empty()) {
    taken = IsoDateTime(FirstText(metadata, {"Xmp.exif.DateTimeOriginal"}));
  }
  if (taken.empty()) {
    taken = IsoDateTime(FirstText(metadata, {"Xmp.photoshop.DateCreated"}));
  }
  if (taken.empty()) {
    const std::string day = FirstText(metadata, {"Iptc.Application2.DateCreated"});
    const std::string time = FirstText(metadata, {"Iptc.Application2.TimeCreated"});
    taken = IsoDateTime(time.empty() ? day : day + "T" + time);
    if (taken.empty()) taken = IsoDateTime(day);
  }
  return taken;
}

// The EXIF GPS position, both or neither; a value off the globe (or not a number) is none.
void PositionOf(GExiv2Metadata* metadata, PictureMeta& meta) {
  gdouble latitude = 0;
  gdouble longitude = 0;
  GError* error = nullptr;
  const bool hasLatitude = gexiv2_metadata_try_get_gps_latitude(metadata, &latitude, &error);
  g_clear_error(&error);
  const bool hasLongitude = gexiv2_metadata_try_get_gps_longitude(metadata, &longitude, &error);
  g_clear_error(&error);
  if (!hasLatitude || !hasLongitude || !std::isfinite(latitude) || !std::isfinite(longitude) ||
      std::fabs(latitude) > 90 || std::fabs(longitude) > 180) {
    return;
  }
  meta.latitude = latitude;
  meta.longitude = longitude;
}

// What the metadata of the bytes says: the EXIF orientation (1 when none) and the facts of
// PictureMeta, all from one read of the bytes.
struct Metadata {
  int orientation = 1;
  PictureMeta meta;
};

Metadata MetadataOf(std::string_view data) {
  static const bool ready = [] {
    // Before any thread uses it; its complaints about odd metadata are no business of ours.
    const bool initialized = gexiv2_initialize();
    gexiv2_log_set_level(GEXIV2_LOG_LEVEL_MUTE);
    // Creative Commons' licence property, which the reader does not know by itself.
    GError* error = nullptr;
    gexiv2_metadata_try_register_xmp_namespace("http://creativecommons.org/ns#", "cc", &error);
    g_clear_error(&error);
    return initialized;
  }();
  Metadata out;
  if (!ready) return out;
  g_autoptr(GExiv2Metadata) metadata = gexiv2_metadata_new();
  try {
    if (!gexiv2_metadata_open_buf(metadata, reinterpret_cast<const guint8*>(data.data()),
                                  static_cast<glong>(data.size()), nullptr)) {
      return out;
    }
    const int read = gexiv2_metadata_try_get_orientation(metadata, nullptr);
    if (read >= GEXIV2_ORIENTATION_NORMAL && read <= GEXIV2_ORIENTATION_ROT_270) {
      out.orientation = read;
    }
    PictureMeta& meta = out.meta;
    meta.camera = CameraName(FirstText(metadata, {"Exif.Image.Make"}),
                             FirstText(metadata, {"Exif.Image.Model"}));
    meta.taken = TakenOf(metadata);
    PositionOf(metadata, meta);
    meta.creator =
        FirstText(metadata, {"Xmp.dc.creator", "Exif.Image.Artist", "Iptc.Application2.Byline"});
    meta.rights = FirstText(
        metadata, {"Xmp.dc.rights", "Exif.Image.Copyright", "Iptc.Application2.Copyright"});
    meta.licence = FirstText(metadata, {"Xmp.xmpRights.WebStatement", "Xmp.cc.license"});
  } catch (...) {
    // Metadata the reader chokes on tells nothing more than what was read before it.
  }
  return out;
}

}  // namespace

PictureFacts ReadPictureFacts(GBytes* bytes, std::string_view declaredType,
                              ContentHashing hashing) {
  PictureFacts facts;
  const std::string_view data = ViewOf(bytes);
  facts.type = TypeOf(data, BareType(declaredType));
  if (facts.type.empty()) return facts;
  if (hashing == ContentHashing::Yes) facts.contentHash = ContentHash(data);
  const StoredSize stored = StoredSizeOf(data, facts.type);
  facts.storedWidth = facts.width = stored.width;
  facts.storedHeight = facts.height = stored.height;
  // Only a picture of pixels carries metadata worth reading.
  if (stored.width > 0 && facts.type != "image/svg+xml" && facts.type != "image/gif") {
    Metadata metadata = MetadataOf(data);
    facts.orientation = metadata.orientation;
    facts.meta = std::move(metadata.meta);
    facts.meta.orientation = facts.orientation;
    if (facts.orientation >= GEXIV2_ORIENTATION_ROT_90_HFLIP) std::swap(facts.width, facts.height);
  }
  return facts;
}

GdkPixbufLoader* NewPictureLoader(const std::string& type) {
  // Only the formats pages show are read: the readers of others (XPM) make the whole picture a
  // header names, gigabytes for a hundred bytes, before they tell its size. An APNG is read as
  // the PNG it also is.
  const PictureFormat* format = PictureFormatOfType(type);
  if (format == nullptr) return nullptr;
  const std::string_view png = format->mimeType == "image/apng" ? "image/png" : "";
  for (const std::string_view name : {std::string_view(type), format->mimeType, png,
                                      format->otherMimeTypes[0], format->otherMimeTypes[1]}) {
    if (name.empty()) continue;
    if (GdkPixbufLoader* loader =
            gdk_pixbuf_loader_new_with_mime_type(std::string(name).c_str(), nullptr)) {
      return loader;
    }
  }
  return nullptr;
}

bool MayBePicture(std::string_view declaredType) {
  const std::string type = BareType(declaredType);
  return type.starts_with("image/") || IsVagueType(type);
}

Glib::RefPtr<Glib::Bytes> TakeBytes(std::string text) {
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
  return Glib::wrap(bytes);
}

std::string_view ViewOf(GBytes* bytes) {
  if (bytes == nullptr) return {};
  gsize length = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &length));
  return data != nullptr ? std::string_view(data, length) : std::string_view();
}

}  // namespace velmora
