// How fast the picture viewer shows a photograph: the time from Return on a 24-megapixel JPEG
// (6000 x 4000) in the Images tool's grid until its first frame is drawn in the viewer, against
// the time gdk-pixbuf alone takes to decode the same bytes at the screen's size (a loader told
// the size, as the viewer's decoder does), alternating in one run; medians and their ratio (goal:
// at most 1.5). The bytes are held by a fake browser control, as the engine holds them. Needs a
// display: "bench/run-bench.sh viewer" runs it on a virtual one.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/ImagesToolWindow.h"
#include "support/Pictures.h"
#include "support/WindowSupport.h"

namespace {

constexpr int kRounds = 9;
constexpr double kGoal = 1.5;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// gdk-pixbuf alone: the bytes decoded fitted into the screen.
double DecodeAtScreenSize(const std::string& bytes, int screenWidth, int screenHeight) {
  const auto start = Clock::now();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const double scale = std::min(static_cast<double>(screenWidth) / kWidth,
                                static_cast<double>(screenHeight) / kHeight);
  gdk_pixbuf_loader_set_size(loader, static_cast<int>(kWidth * scale),
                             static_cast<int>(kHeight * scale));
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                          nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  const bool decoded = gdk_pixbuf_loader_get_pixbuf(loader) != nullptr;
  g_object_unref(loader);
  return decoded ? Since(start) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "velmora_viewer_bench: no display (run it under xvfb-run)\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  const std::string bytes = velmora::testing::GradientJpeg(kWidth, kHeight);
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle screen{0, 0, 1280, 1024};
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &screen);
  const int screenWidth = screen.width;
  const int screenHeight = screen.height;

  velmora::CensusImage picture;
  picture.url = "https://www.example.com/photo.jpg";
  picture.name = "photo.jpg";
  picture.width = kWidth;
  picture.height = kHeight;
  picture.type = "image/jpeg";
  picture.bytes = bytes.size();
  picture.loaded = true;
  velmora::testing::ImagesToolWindow shown(screenWidth, screenHeight - 40);
  shown.page.Hold(picture.url, bytes);
  shown.ShowPage({picture}, "https://www.example.com/", "Photograph");
  velmora::ImagesTool& tool = *shown.tool;
  tool.SetView(velmora::ImagesTool::View::Grid);
  velmora::testing::Await([&] { return tool.grid.LaidOut() && tool.grid.get_mapped(); });
  velmora::testing::Settle();
  velmora::testing::PressKey(shown.window, GDK_KEY_Right, 0);  // the cursor on the picture

  std::vector<double> viewer;
  std::vector<double> alone;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    velmora::testing::PressKey(shown.window, GDK_KEY_Return, 0);
    if (!velmora::testing::Await([&] { return tool.Viewing() && tool.viewer.ShowsFrame(); })) {
      std::fprintf(stderr, "velmora_viewer_bench: the viewer showed no frame\n");
      return 1;
    }
    viewer.push_back(Since(start));
    velmora::testing::PressKey(shown.window, GDK_KEY_Escape, 0);
    velmora::testing::Settle(100);
    alone.push_back(DecodeAtScreenSize(bytes, screenWidth, screenHeight));
    velmora::testing::Settle(100);
  }
  const double viewerMs = Median(viewer);
  const double aloneMs = Median(alone);
  const double ratio = viewerMs / aloneMs;
  std::printf(
      "24-megapixel JPEG (%d x %d, %.1f MB), screen %d x %d, median of %d rounds\n"
      "Return to the viewer's first frame: %8.1f ms\n"
      "gdk-pixbuf alone at screen size:    %8.1f ms\n"
      "ratio: %.2f (goal at most %.1f)\n",
      kWidth, kHeight, bytes.size() / 1e6, screenWidth, screenHeight, kRounds, viewerMs, aloneMs,
      ratio, kGoal);
  return ratio <= kGoal ? 0 : 1;
}
