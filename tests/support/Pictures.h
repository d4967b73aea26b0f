// Pictures for tests and benchmarks, as files hold them: encoded by gdk-pixbuf.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdkmm/pixbuf.h>

#include <string>

namespace velmora::testing {

// The bytes of `pixbuf` in a format gdk-pixbuf writes ("png", "jpeg"); empty when it cannot.
inline std::string Encoded(GdkPixbuf* pixbuf, const char* type) {
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr)) return {};
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

inline std::string Encoded(const Glib::RefPtr<Gdk::Pixbuf>& pixbuf, const char* type) {
  return Encoded(pixbuf->gobj(), type);
}

// A picture of one colour (0xRRGGBBAA). Made without gtkmm, so it works before GTK is set up.
inline std::string FilledPicture(int width, int height, guint32 rgba, const char* type) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  std::string bytes = Encoded(pixbuf, type);
  g_object_unref(pixbuf);
  return bytes;
}

// A JPEG of a gradient, so its bytes are those of a photograph's size rather than of one colour.
inline std::string GradientJpeg(int width, int height) {
  const auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, width, height);
  guint8* pixels = pixbuf->get_pixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 3; ++x) {
      pixels[y * pixbuf->get_rowstride() + x] = static_cast<guint8>((x * 7 + y * 13) & 0xff);
    }
  }
  return Encoded(pixbuf, "jpeg");
}

// A PNG of one colour, `width` x `height` pixels.
inline std::string Png(int width, int height) {
  return FilledPicture(width, height, 0x336699ff, "png");
}

// The header of a PNG of 20,000 x 20,000 pixels (a decompression bomb) and the start of its
// pixels, an empty data chunk.
inline std::string PngBomb() {
  const auto crc = [](const std::string& data) {
    guint32 c = 0xffffffffu;
    for (unsigned char byte : data) {
      c ^= byte;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  const auto big = [](guint32 n) {
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 8), static_cast<char>(n)};
  };
  const std::string header =
      "IHDR" + big(20000) + big(20000) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + big(13) + header + big(crc(header)) + big(0) +
         "IDAT" + big(crc("IDAT"));
}

}  // namespace velmora::testing
