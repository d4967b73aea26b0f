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

// A PNG of one colour, `width` x `height` pixels.
inline std::string Png(int width, int height) {
  return FilledPicture(width, height, 0x336699ff, "png");
}

}  // namespace velmora::testing
