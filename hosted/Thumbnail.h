// Thumbnails of pictures made from their bytes with gdk-pixbuf: a picture is decoded at the
// thumbnail's size where its format allows (JPEG at an eighth, SVG drawn at that size), and a
// format that must be decoded whole is decoded only when that stays small. A decompression bomb
// (20,000 x 20,000 pixels in a few kilobytes) therefore gets no thumbnail instead of taking the
// memory of its full size.
#pragma once

#include <gdkmm/pixbuf.h>
#include <glibmm/bytes.h>

#include <cstdint>
#include <functional>

#include "hosted/PictureFacts.h"

typedef struct _GdkPixbufLoader GdkPixbufLoader;

namespace velmora {

// The most pixels a picture is decoded into on its way to a thumbnail (64 MB at four bytes each).
inline constexpr std::int64_t kMaxDecodedPixels = 4096 * 4096;

// The pixels a picture of `facts` is decoded into on its way to `fitted`: libjpeg decodes at a
// scale of 1/2, 1/4 or 1/8 that is still at least the size asked for, librsvg draws at the size
// asked for, every other loader decodes the whole picture and scales it afterwards.
std::int64_t DecodedPixels(const PictureFacts& facts, int fittedWidth, int fittedHeight);

// Gives `loader` all of `bytes`, in pieces, and closes it: a picture cut short keeps what arrived
// of it, as a browser shows it.
void FeedLoader(GdkPixbufLoader* loader, GBytes* bytes);

// The picture `bytes` hold, fitted into `side` x `side` (never made larger than it is), turned as
// its EXIF orientation says (PictureFacts); null when gdk-pixbuf cannot read the bytes' header or
// the picture would decode into more than kMaxDecodedPixels. Usable on any thread.
Glib::RefPtr<Gdk::Pixbuf> MakeThumbnail(const Glib::RefPtr<Glib::Bytes>& bytes, int side);

// MakeThumbnail on a worker thread, with the bytes themselves (no copy); `done` gets the
// thumbnail (or null) on the main context. The function returned cancels: `done` is not called
// after it.
std::function<void()> MakeThumbnailLater(Glib::RefPtr<Glib::Bytes> bytes, int side,
                                         std::function<void(Glib::RefPtr<Gdk::Pixbuf>)> done);

}  // namespace velmora
