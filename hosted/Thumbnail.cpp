#include "hosted/Thumbnail.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "hosted/PictureFacts.h"

namespace velmora {

namespace {

// The bytes go to the loader in pieces.
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

std::int64_t DecodedPixels(const PictureFacts& facts, int fittedWidth, int fittedHeight) {
  const int width = facts.storedWidth;
  const int height = facts.storedHeight;
  std::int64_t decoded = static_cast<std::int64_t>(width) * height;
  if (facts.type == "image/svg+xml")
    decoded = static_cast<std::int64_t>(fittedWidth) * fittedHeight;
  if (facts.type == "image/jpeg") {
    int scale = 1;
    while (scale < 8 && width / (scale * 2) >= fittedWidth &&
           height / (scale * 2) >= fittedHeight) {
      scale *= 2;
    }
    decoded /= static_cast<std::int64_t>(scale) * scale;
  }
  return decoded;
}

void FeedLoader(GdkPixbufLoader* loader, GBytes* bytes) {
  const std::string_view data = ViewOf(bytes);
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const std::size_t length = std::min(kPiece, data.size() - at);
    if (!gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(data.data() + at), length,
                                 nullptr)) {
      break;
    }
  }
  // A truncated picture still shows what arrived of it, as a browser shows it.
  gdk_pixbuf_loader_close(loader, nullptr);
}

namespace {

// MakeThumbnail in GdkPixbuf terms: a full reference, or null.
GdkPixbuf* Decode(GBytes* bytes, int side) {
  if (side <= 0) return nullptr;
  const PictureFacts facts = ReadPictureFacts(bytes, "", ContentHashing::No);
  const int width = facts.storedWidth;
  const int height = facts.storedHeight;
  if (width <= 0 || height <= 0) return nullptr;
  int fittedWidth = width;
  int fittedHeight = height;
  if (width > side || height > side) {
    const double scale =
        std::min(static_cast<double>(side) / width, static_cast<double>(side) / height);
    fittedWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    fittedHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
  }
  if (DecodedPixels(facts, fittedWidth, fittedHeight) > kMaxDecodedPixels) return nullptr;

  g_autoptr(GdkPixbufLoader) loader = NewPictureLoader(facts.type);
  if (loader == nullptr) return nullptr;
  // Asked before the header is read, the loader decodes at that size where its format can.
  if (fittedWidth != width || fittedHeight != height) {
    gdk_pixbuf_loader_set_size(loader, fittedWidth, fittedHeight);
  }
  FeedLoader(loader, bytes);
  GdkPixbuf* thumbnail = nullptr;
  if (GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader)) {
    // Turned as the page shows it: the loader tells the orientation of some formats only.
    gdk_pixbuf_set_option(decoded, "orientation", std::to_string(facts.orientation).c_str());
    thumbnail = gdk_pixbuf_apply_embedded_orientation(decoded);
  }
  return thumbnail;
}

struct Later {
  Glib::RefPtr<Glib::Bytes> bytes;
  int side;
  std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done;
  std::shared_ptr<bool> cancelled;
};

void DecodeInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto* later = static_cast<const Later*>(data);
  g_task_return_pointer(task, Decode(later->bytes ? later->bytes->gobj() : nullptr, later->side),
                        g_object_unref);
}

void Decoded(GObject*, GAsyncResult* result, gpointer) {
  GTask* task = G_TASK(result);
  auto* later = static_cast<Later*>(g_task_get_task_data(task));
  auto* pixbuf = static_cast<GdkPixbuf*>(g_task_propagate_pointer(task, nullptr));
  // Glib::wrap takes over the reference.
  Glib::RefPtr<Gdk::Pixbuf> thumbnail =
      pixbuf != nullptr ? Glib::wrap(pixbuf) : Glib::RefPtr<Gdk::Pixbuf>();
  // The task may end on the worker thread: nothing of the receiver's is left in it for that.
  const auto done = std::move(later->done);
  if (!*later->cancelled) done(std::move(thumbnail));
}

}  // namespace

Glib::RefPtr<Gdk::Pixbuf> MakeThumbnail(const Glib::RefPtr<Glib::Bytes>& bytes, int side) {
  GdkPixbuf* pixbuf = bytes ? Decode(bytes->gobj(), side) : nullptr;
  return pixbuf != nullptr ? Glib::wrap(pixbuf) : Glib::RefPtr<Gdk::Pixbuf>();
}

std::function<void()> MakeThumbnailLater(Glib::RefPtr<Glib::Bytes> bytes, int side,
                                         std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done) {
  auto cancelled = std::make_shared<bool>(false);
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, Decoded, nullptr);
  g_task_set_task_data(task, new Later{std::move(bytes), side, std::move(done), cancelled},
                       [](gpointer data) { delete static_cast<Later*>(data); });
  g_task_run_in_thread(task, DecodeInThread);
  return [cancelled] { *cancelled = true; };
}

}  // namespace velmora
