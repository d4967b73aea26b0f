// What a picture's bytes say of it: its type, its pixel size as stored and as shown, and a hash
// of its content. The engine's record of pictures, velmora-analyze and the thumbnails all read a
// picture here, so they name and measure the same bytes the same way.
//
// Nothing is decoded: the size comes from the header (a GdkPixbufLoader is fed only until it
// tells the size), the orientation and the metadata (analysis/PictureMeta.h) from one read of
// the EXIF, XMP and IPTC data (gexiv2), which never touches the pixels. Bytes that are cut short
// or malformed give unknown fields, never more.
#pragma once

#include <glibmm/bytes.h>

#include <string>
#include <string_view>

#include "analysis/PictureMeta.h"

typedef struct _GdkPixbufLoader GdkPixbufLoader;

namespace velmora {

struct PictureFacts {
  // The MIME type of the bytes, by their signature; the declared type only where the bytes do not
  // contradict it (an SVG is text and has no signature; a signature the system does not know);
  // "" when they are no picture.
  std::string type;
  // The pixels as the bytes store them; 0 when unknown.
  int storedWidth = 0;
  int storedHeight = 0;
  // The EXIF orientation, 1 (as stored) to 8; 5 to 8 turn the picture a quarter.
  int orientation = 1;
  // The size as a browser shows it: the stored size with the orientation applied.
  int width = 0;
  int height = 0;
  // SHA-256 of the bytes in lower-case hex (CensusImage::contentHash); "" for what is no picture,
  // or when not asked for.
  std::string contentHash;
  // What the file's own metadata says (EXIF, XMP, IPTC), read with the orientation: the camera
  // (Exif.Image.Make and Model), when it was taken (Exif.Photo.DateTimeOriginal with its
  // OffsetTimeOriginal, else Exif.Image.DateTime, Xmp.exif.DateTimeOriginal,
  // Xmp.photoshop.DateCreated, Iptc.Application2.DateCreated and TimeCreated), the EXIF GPS
  // position (both coordinates or neither), the creator (Xmp.dc.creator, Exif.Image.Artist,
  // Iptc.Application2.Byline), the rights (Xmp.dc.rights, Exif.Image.Copyright,
  // Iptc.Application2.Copyright) and the licence (Xmp.xmpRights.WebStatement, Xmp.cc.license),
  // the first of each list that gives a value. Empty for an SVG or a GIF.
  PictureMeta meta{};
};

enum class ContentHashing { Yes, No };

// The facts of the picture `bytes` hold, `declaredType` being what the server or the address
// said it is ("" when nothing did). Usable on any thread; reads the bytes in place.
PictureFacts ReadPictureFacts(GBytes* bytes, std::string_view declaredType,
                              ContentHashing hashing = ContentHashing::Yes);

// A new loader for pictures of `type` (a PictureFacts::type) with gdk-pixbuf's reader of that
// format alone; null for a format pages do not show, whose reader never gets a page's bytes.
GdkPixbufLoader* NewPictureLoader(const std::string& type);

// Whether bytes declared as `type` may be a picture: a picture's type, or one that says nothing
// of the bytes ("", "application/octet-stream", "text/plain"). Parameters do not count.
bool MayBePicture(std::string_view declaredType);

// Bytes that own `text`'s buffer: no copy is made.
Glib::RefPtr<Glib::Bytes> TakeBytes(std::string text);

// A view of what `bytes` hold (empty for null); valid while `bytes` lives.
std::string_view ViewOf(GBytes* bytes);

}  // namespace velmora
