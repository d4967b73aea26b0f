// A real pane's back/forward list kept as bytes and given to a new pane against a loopback
// server: the new pane shows the page the list was at, and Back goes to the earlier one; bytes
// that are no such list are refused, the pane left as it was.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <string>

#include "hosted/WebKitBrowserControl.h"
#include "tests/hosted/WindowTest.h"
#include "tests/support/LoopbackServer.h"

namespace velmora {
namespace {

using testing::LoopbackServer;
using testing::RunUntil;
using testing::SharedEngine;

constexpr const char* kHtml = "text/html; charset=utf-8";

// A pane in a window of its own, counting the pages it finishes.
struct Pane {
  Pane() {
    window.add(control.Widget());
    window.set_default_size(400, 300);
    window.show_all();
    control.DownloadComplete.connect([this](const SharedSnapshot&) { ++finished; });
  }
  ~Pane() { window.remove(); }
  // Runs `load` and waits for the page it loads.
  bool Load(const std::function<void()>& load, std::string_view what) {
    const int target = finished + 1;
    load();
    return RunUntil([this, target] { return finished >= target; }, what);
  }

  Gtk::Window window;
  WebKitBrowserControl control{SharedEngine()};
  int finished = 0;
};

class PaneSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::DisplayAvailable()) GTEST_SKIP() << "no display";
    for (const char* name : {"one", "two", "three"}) {
      server_.Serve(std::string("/") + name + ".html", kHtml,
                    std::string("<!DOCTYPE html><title>Page ") + name + "</title><p>" + name);
    }
  }
  LoopbackServer server_;
};

TEST_F(PaneSessionTest, ANewPaneTakesTheListBackAndGoesBackInIt) {
  std::string state;
  {
    Pane first;
    EXPECT_EQ(first.control.SessionState(), "");
    for (const char* name : {"one", "two", "three"}) {
      ASSERT_TRUE(first.Load(
          [&] { first.control.Navigate(server_.Url(std::string("/") + name + ".html")); }, name));
    }
    // Back to two: three is ahead in the list.
    ASSERT_TRUE(first.Load([&] { first.control.GoBack(); }, "back to two"));
    state = first.control.SessionState();
  }
  ASSERT_FALSE(state.empty());

  Pane second;
  const int requests = server_.RequestCount("/two.html");
  ASSERT_TRUE(second.Load([&] { EXPECT_TRUE(second.control.RestoreSessionState(state)); },
                          "the restored page"));
  EXPECT_EQ(second.control.LocationURL(), server_.Url("/two.html"));
  // The title may come after the load has finished.
  EXPECT_TRUE(RunUntil([&] { return second.control.LocationName() == "Page two"; }, "the title"));
  EXPECT_EQ(second.control.Page()->bodyHtml, "<body><p>two</p></body>");
  EXPECT_EQ(server_.RequestCount("/two.html"), requests + 1);

  ASSERT_TRUE(second.Load([&] { second.control.GoBack(); }, "back to one"));
  EXPECT_EQ(second.control.LocationURL(), server_.Url("/one.html"));
  ASSERT_TRUE(second.Load([&] { second.control.GoForward(); }, "forward to two"));
  ASSERT_TRUE(second.Load([&] { second.control.GoForward(); }, "forward to three"));
  EXPECT_EQ(second.control.LocationURL(), server_.Url("/three.html"));
  // The restored pane's own list is kept as any other.
  EXPECT_FALSE(second.control.SessionState().empty());
}

TEST_F(PaneSessionTest, BytesThatAreNoListAreRefused) {
  std::string state;
  {
    Pane first;
    ASSERT_TRUE(first.Load([&] { first.control.Navigate(server_.Url("/one.html")); }, "one"));
    state = first.control.SessionState();
  }
  const std::string refused[] = {"", "not a list", std::string(64, '\0'),
                                 state.substr(0, state.size() / 2)};
  for (const std::string& bytes : refused) {
    SCOPED_TRACE(bytes.size());
    Pane pane;
    EXPECT_FALSE(pane.control.RestoreSessionState(bytes));
    EXPECT_EQ(pane.control.LocationURL(), "");
  }
}

}  // namespace
}  // namespace velmora
