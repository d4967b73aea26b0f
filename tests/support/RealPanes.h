// The main window as the program makes it, on the window tests' shared engine, for the tests that
// run it with real WebKit panes against a loopback server, and its photographs for the record.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "common/modIdentity.h"
#include "hosted/WebKitBrowserControl.h"
#include "mainwindow/Form1.h"
#include "startup/ProgramParts.h"
#include "tests/hosted/WindowTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/WindowSupport.h"

namespace velmora::testing {

// The markup of the body a pane shows, asked from the page (panes 1 and 2 do not read theirs).
inline std::string ShownBody(WebKitBrowserControl& pane) {
  return EvaluateInPage(pane.View(), "document.body.innerHTML");
}

// A test of the main window as the program makes it (MakeMainWindowParts), on the shared engine
// with the work files in the sandbox folder, against the loopback server `server_`.
class RealMainWindowTest : public ::testing::Test {
 protected:
  // Makes the window (`configure` adds to its parts), counts the loads each pane finishes, loads
  // and shows it, and waits for the start page and its two views.
  void ShowWindow(const std::function<void(Form1Parts&)>& configure = {}) {
    LoadIdentity();
    Form1Parts parts = MakeMainWindowParts(SharedEngine(), SandboxFolder(), "");
    for (std::size_t i = 0; i < panes_.size(); ++i) {
      panes_[i] = static_cast<WebKitBrowserControl*>(parts.panes[i].get());
    }
    if (configure) configure(parts);
    form_ = std::make_unique<Form1>(std::move(parts));
    for (std::size_t i = 0; i < panes_.size(); ++i) {
      panes_[i]->DownloadComplete.connect([this, i](const SharedSnapshot&) { ++finished_[i]; });
    }
    form_->Form_Load();
    form_->show();
    ASSERT_TRUE(
        RunUntil([this] { return finished_[0] >= 1 && finished_[1] >= 1 && finished_[2] >= 1; },
                 "the start page and its views"));
  }

  void TearDown() override {
    if (form_) form_->hide();
    form_.reset();
  }

  // Waits until pane `i` has finished `more` more pages.
  bool WaitForPane(std::size_t i, int more, std::string_view what) {
    const int target = finished_[i] + more;
    return RunUntil([this, i, target] { return finished_[i] >= target; }, what);
  }

  LoopbackServer server_;
  std::unique_ptr<Form1> form_;
  std::array<WebKitBrowserControl*, 3> panes_{};
  std::array<int, 3> finished_{};
};

// Saves what the window shows on the screen as a PNG in the temporary folder and names it on the
// output.
inline Glib::RefPtr<Gdk::Pixbuf> Photograph(Gtk::Window& window, const std::string& name) {
  // The pointer out of the way: no tooltip over what is photographed.
  gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())),
                  gdk_screen_get_default(), 0, 0);
  Settle(700);
  const auto pixbuf = PhotographScreen(window, name);
  EXPECT_TRUE(pixbuf);
  return pixbuf;
}

// True when the middle of the widget (clear of frames and scroll bars) shows one colour only on
// the photograph of its window: nothing is drawn there.
inline bool Blank(const Glib::RefPtr<Gdk::Pixbuf>& photo, Gtk::Widget& widget) {
  int left = 0;
  int top = 0;
  widget.translate_coordinates(*widget.get_toplevel(), 0, 0, left, top);
  const int width = widget.get_allocated_width();
  const int height = widget.get_allocated_height();
  const guint8* pixels = photo->get_pixels();
  const int stride = photo->get_rowstride();
  const int channels = photo->get_n_channels();
  const guint8* first = pixels + (top + height / 4) * stride + (left + width / 4) * channels;
  for (int y = top + height / 4; y < std::min(top + height * 3 / 4, photo->get_height()); ++y) {
    for (int x = left + width / 4; x < std::min(left + width * 3 / 4, photo->get_width()); ++x) {
      if (std::memcmp(pixels + y * stride + x * channels, first, 3) != 0) return false;
    }
  }
  return true;
}

}  // namespace velmora::testing
