// A page whose web process ends, in the main window with its real panes: the Browser pane shows
// the program's page that says so, the address box keeps the lost page's address, and Refresh
// brings the page back, whether the user clicks the button, picks Go > Refresh or presses F5.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "tests/hosted/WindowTest.h"
#include "tests/support/RealPanes.h"
#include "tests/support/WindowSupport.h"

namespace velmora {
namespace {

using testing::RunUntil;

class CrashedPageEndToEnd : public testing::RealMainWindowTest {
 protected:
  void SetUp() override {
    if (!testing::DisplayAvailable()) GTEST_SKIP() << "no display";
    server_.Serve("/harbour.html", "text/html; charset=utf-8",
                  "<!DOCTYPE html><title>Harbour</title><p>Boats in the harbour</p>");
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    form_->txtUrl.set_text(Address());
    form_->cmdGo_Click();
    ASSERT_TRUE(WaitForPane(0, 1, "the page"));
  }

  std::string Address() const { return server_.Url("/harbour.html"); }

  // Ends the web process of the panes and waits for the Browser pane's page that says so.
  void LoseTheProcess() {
    const int finished = finished_[0];
    webkit_web_view_terminate_web_process(panes_[0]->View());
    ASSERT_TRUE(RunUntil(
        [&] {
          return finished_[0] > finished &&
                 panes_[0]->LocationName() == "This page's process ended";
        },
        "the page of the lost process"));
    EXPECT_NE(testing::ShownBody(*panes_[0]).find("ended unexpectedly"), std::string::npos);
  }
};

TEST_F(CrashedPageEndToEnd, RefreshByButtonMenuOrF5BringsThePageBack) {
  const struct {
    const char* how;
    std::function<void(Form1&)> refresh;
  } ways[] = {
      {"the Refresh button", [](Form1& form) { form.cmdRefresh.clicked(); }},
      {"Go > Refresh", [](Form1& form) { form.mnuGoItem[3].activate(); }},
      {"F5",
       [](Form1& form) {
         form.txtUrl.grab_focus();
         testing::PressKey(form, GDK_KEY_F5, 0);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    const int requests = server_.RequestCount("/harbour.html");
    ASSERT_NO_FATAL_FAILURE(LoseTheProcess());
    // The address box and the pane keep the lost page's address; the page names it.
    EXPECT_EQ(form_->txtUrl.get_text(), Address());
    EXPECT_EQ(panes_[0]->LocationURL(), Address());
    EXPECT_NE(testing::ShownBody(*panes_[0]).find(Address()), std::string::npos);
    if (way.how == ways[0].how) {
      testing::Photograph(*form_, "velmora-crashed-page.png");
    }

    const int finished = finished_[0];
    way.refresh(*form_);
    ASSERT_TRUE(RunUntil(
        [&] {
          return finished_[0] > finished &&
                 panes_[0]->Page()->bodyHtml == "<body><p>Boats in the harbour</p></body>";
        },
        "the page again"));
    EXPECT_EQ(server_.RequestCount("/harbour.html"), requests + 1);
    EXPECT_EQ(form_->txtUrl.get_text(), Address());
    // The title may come after the load has finished.
    EXPECT_TRUE(RunUntil([&] { return panes_[0]->LocationName() == "Harbour"; }, "the title"));
  }
}

}  // namespace
}  // namespace velmora
