#include "hosted/PictureFacts.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gexiv2/gexiv2.h>
#include <gio/gio.h>

#include <algorithm>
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
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_mime_type(type.c_str(), nullptr);
  if (loader == nullptr) loader = gdk_pixbuf_loader_new();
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

// The EXIF orientation of the bytes, 1 when they give none.
int OrientationOf(std::string_view data) {
  static const bool ready = [] {
    // Before any thread uses it; its complaints about odd metadata are no business of ours.
    const bool initialized = gexiv2_initialize();
    gexiv2_log_set_level(GEXIV2_LOG_LEVEL_MUTE);
    return initialized;
  }();
  if (!ready) return 1;
  int orientation = 1;
  g_autoptr(GExiv2Metadata) metadata = gexiv2_metadata_new();
  try {
    if (gexiv2_metadata_open_buf(metadata, reinterpret_cast<const guint8*>(data.data()),
                                 static_cast<glong>(data.size()), nullptr)) {
      const int read = gexiv2_metadata_try_get_orientation(metadata, nullptr);
      if (read >= GEXIV2_ORIENTATION_NORMAL && read <= GEXIV2_ORIENTATION_ROT_270) {
        orientation = read;
      }
    }
  } catch (...) {
    // Metadata the reader chokes on turns nothing.
  }
  return orientation;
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
  // Only a picture of pixels carries EXIF data worth reading.
  if (stored.width > 0 && facts.type != "image/svg+xml" && facts.type != "image/gif") {
    facts.orientation = OrientationOf(data);
    if (facts.orientation >= GEXIV2_ORIENTATION_ROT_90_HFLIP) std::swap(facts.width, facts.height);
  }
  return facts;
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
