// A picture of the whole (virtual) screen, taken when the one who runs the tests asks for it with
// VELMORA_SHOT_FOLDER: the window tests that show something worth seeing save it there under a
// name that says what it is. Without that variable nothing is saved.
#pragma once

#include <gdk/gdk.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::testing {

inline void SaveScreenIfAsked(const std::string& name) {
  const char* folder = std::getenv("VELMORA_SHOT_FOLDER");
  if (folder == nullptr || *folder == '\0') return;
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* screen = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
  if (screen == nullptr) return;
  const std::string file = (std::filesystem::path(folder) / (name + ".png")).string();
  gdk_pixbuf_save(screen, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(screen);
}

}  // namespace velmora::testing
