/*
 * Decodes picture bytes for the viewer. Decode reads the type, stored size and EXIF orientation
 * through ReadPictureFacts, fits the stored size into the box (swapped for a quarter-turned
 * picture), then either hands a possibly moving GIF or WebP to DecodeWhole or asks a loader for
 * the fitted size and turns the result. DecodePicture calls it directly. DecodePictureLater runs
 * it in a GTask thread, with a Later carrying the inputs and result, and a shared flag that stops
 * `done` once cancelled.
 */
#include "hosted/PictureDecoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "hosted/PictureFacts.h"
#include "hosted/Thumbnail.h"

namespace velmora {

namespace {

struct Size {
  int width = 0;
  int height = 0;
};

// `width` x `height` scaled to fit into the box (grown too when `grow`), and then down to at most
// kMaxViewedPixels.
Size Fit(int width, int height, int boxWidth, int boxHeight, bool grow) {
  // A zero size means failure to callers, which test fitted.width == 0.
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
  double scale =
      std::min(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
  if (!grow) scale = std::min(scale, 1.0);
  const double pixels = width * scale * height * scale;
  if (pixels > static_cast<double>(kMaxViewedPixels)) {
    // Example: 10000 x 10000 grown into a large box gives 1e8 pixels, so scale is multiplied by
    // sqrt(0.5) * 0.999 ≈ 0.7064, giving 7064 x 7064 ≈ 49.9 million pixels; the 0.999 keeps
    // rounding from landing on or over the limit.
    scale *= std::sqrt(static_cast<double>(kMaxViewedPixels) / pixels) * 0.999;
  }
  // A very thin picture keeps at least one pixel per side: 100000 x 1 into 100 x 100 scales the
  // height to 0.001, floored to 0, raised to 1.
  return {std::max(1, static_cast<int>(std::floor(width * scale))),
          std::max(1, static_cast<int>(std::floor(height * scale)))};
}

bool MayMove(const std::string& type) {
  return type == "image/gif" || type == "image/webp";
}

// A picture that may move, decoded whole: its frames when it moves, else its one frame fitted.
void DecodeWhole(GBytes* bytes, const PictureFacts& facts, Size fitted, DecodedPicture& picture) {
  g_autoptr(GdkPixbufLoader) loader = NewPictureLoader(facts.type);
  if (loader == nullptr) return;
  FeedLoader(loader, bytes);
  GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader);
  if (animation == nullptr) return;
  // A single-frame GIF or WebP falls through to the still path and is fitted and turned like any
  // still picture.
  if (!gdk_pixbuf_animation_is_static_image(animation)) {
    // The loader owns the animation and is freed at scope end, so a reference of our own is taken
    // for the wrapper to own.
    picture.animation = Glib::wrap(GDK_PIXBUF_ANIMATION(g_object_ref(animation)));
    picture.still = picture.animation->get_static_image();
    return;
  }
  GdkPixbuf* frame = gdk_pixbuf_loader_get_pixbuf(loader);
  if (frame == nullptr) return;
  // The orientation gexiv2 read is written where gdk_pixbuf_apply_embedded_orientation looks for
  // it.
  gdk_pixbuf_set_option(frame, "orientation", std::to_string(facts.orientation).c_str());
  g_autoptr(GdkPixbuf) turned = gdk_pixbuf_apply_embedded_orientation(frame);
  if (turned == nullptr) return;
  // Only scaled down: a frame already within the fitted size is kept as decoded, with its own
  // reference, since `turned` drops one at scope end.
  const bool smaller =
      fitted.width < gdk_pixbuf_get_width(turned) || fitted.height < gdk_pixbuf_get_height(turned);
  GdkPixbuf* shown =
      smaller ? gdk_pixbuf_scale_simple(turned, fitted.width, fitted.height, GDK_INTERP_BILINEAR)
              : GDK_PIXBUF(g_object_ref(turned));
  if (shown != nullptr) picture.still = Glib::wrap(shown);
}

DecodedPicture Decode(GBytes* bytes, int boxWidth, int boxHeight) {
  DecodedPicture picture;
  if (bytes == nullptr) return picture;
  // No hash: only the type, size and orientation are used here.
  const PictureFacts facts = ReadPictureFacts(bytes, "", ContentHashing::No);
  picture.type = facts.type;
  picture.scalable = facts.type == "image/svg+xml";
  picture.width = facts.width;
  picture.height = facts.height;
  const int storedWidth = facts.storedWidth;
  const int storedHeight = facts.storedHeight;
  if (storedWidth <= 0 || storedHeight <= 0) return picture;
  // Fitted as shown: a picture turned a quarter fills the box turned.
  const bool turned = facts.orientation >= 5;
  // Fitting happens in stored axes. Example: 4000 x 3000 at orientation 6 into an 800 x 600 box is
  // fitted into 600 x 800, scale min(0.15, 0.267), giving 600 x 450 stored and 450 x 600 shown.
  Size fitted = Fit(storedWidth, storedHeight, turned ? boxHeight : boxWidth,
                    turned ? boxWidth : boxHeight, picture.scalable);
  if (fitted.width == 0) return picture;
  const std::int64_t whole = static_cast<std::int64_t>(storedWidth) * storedHeight;
  // A moving picture above kMaxAnimatedPixels skips this and goes down the still path, showing its
  // first frame.
  if (MayMove(facts.type) && whole <= kMaxAnimatedPixels) {
    // DecodeWhole scales after turning, so it takes the fitted size in shown axes.
    DecodeWhole(bytes, facts, turned ? Size{fitted.height, fitted.width} : fitted, picture);
    return picture;
  }
  // A JPEG too large for the size asked is asked at a size libjpeg reaches by halving.
  while (DecodedPixels(facts, fitted.width, fitted.height) > kMaxViewedPixels &&
         facts.type == "image/jpeg" && fitted.width > 1 && fitted.height > 1) {
    // Halving brings the asked size nearer to what libjpeg produces by halving; other types leave
    // the loop at once and are refused just below if too large.
    fitted = {fitted.width / 2, fitted.height / 2};
  }
  // Too large even so: the picture keeps its type and size but has no still.
  if (DecodedPixels(facts, fitted.width, fitted.height) > kMaxViewedPixels) return picture;

  g_autoptr(GdkPixbufLoader) loader = NewPictureLoader(facts.type);
  if (loader == nullptr) return picture;
  // Only a different size is asked for, so a picture that already fits is decoded unscaled.
  if (fitted.width != storedWidth || fitted.height != storedHeight) {
    gdk_pixbuf_loader_set_size(loader, fitted.width, fitted.height);
  }
  FeedLoader(loader, bytes);
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
  if (decoded == nullptr) return picture;
  // Turned as the page shows it: the loader tells the orientation of some formats only.
  gdk_pixbuf_set_option(decoded, "orientation", std::to_string(facts.orientation).c_str());
  // The turned copy is a new reference the wrapper owns; `decoded` stays the loader's.
  if (GdkPixbuf* shown = gdk_pixbuf_apply_embedded_orientation(decoded)) {
    picture.still = Glib::wrap(shown);
  }
  return picture;
}

// Inputs for the worker and the result back; owned by the task data, deleted by its destroy
// function when the task is freed.
struct Later {
  Glib::RefPtr<Glib::Bytes> bytes;
  int boxWidth;
  int boxHeight;
  std::function<void(DecodedPicture)> done;
  std::shared_ptr<bool> cancelled;
  DecodedPicture result;
};

// Runs on the worker thread; the result goes into Later, and the boolean only marks completion.
void DecodeInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* later = static_cast<Later*>(data);
  later->result =
      Decode(later->bytes ? later->bytes->gobj() : nullptr, later->boxWidth, later->boxHeight);
  g_task_return_boolean(task, TRUE);
}

// Runs in the main context that was current when DecodePictureLater created the task.
void Decoded(GObject*, GAsyncResult* result, gpointer) {
  GTask* task = G_TASK(result);
  auto* later = static_cast<Later*>(g_task_get_task_data(task));
  g_task_propagate_boolean(task, nullptr);
  // The task may end on the worker thread: nothing of the receiver's is left in it for that.
  const auto done = std::move(later->done);
  DecodedPicture picture = std::move(later->result);
  // Cancelling only skips the call: the decode itself has already run to its end.
  if (!*later->cancelled) done(std::move(picture));
}

}  // namespace

DecodedPicture DecodePicture(const Glib::RefPtr<Glib::Bytes>& bytes, int boxWidth, int boxHeight) {
  return Decode(bytes ? bytes->gobj() : nullptr, boxWidth, boxHeight);
}

std::function<void()> DecodePictureLater(Glib::RefPtr<Glib::Bytes> bytes, int boxWidth,
                                         int boxHeight, std::function<void(DecodedPicture)> done) {
  auto cancelled = std::make_shared<bool>(false);
  // g_autoptr drops this function's reference; the running task keeps its own until Decoded is
  // done.
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, Decoded, nullptr);
  g_task_set_task_data(
      task, new Later{std::move(bytes), boxWidth, boxHeight, std::move(done), cancelled, {}},
      [](gpointer data) { delete static_cast<Later*>(data); });
  g_task_run_in_thread(task, DecodeInThread);
  // The flag is only set here and read in Decoded, both in the calling context.
  return [cancelled] { *cancelled = true; };
}

}  // namespace velmora
