// The Images tab's walks over pages, in the main window as the program makes it, against a
// gallery site served on 127.0.0.1: "Full pictures" follows each thumbnail of the page to its
// full picture, "All pages" then takes the next page and its photo pages as well, the grid grows
// as pages come, the row says how far the walk is, and Cancel stops it keeping what was found.
// No full picture is asked of the server twice, and the engine's bytes of a walked picture are
// the window's own (the grid's thumbnails, saving). Photographed mid-way and at the end.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mainwindow/Form1.h"
#include "tests/hosted/WindowTest.h"
#include "tests/support/GallerySite.h"
#include "tests/support/RealPanes.h"
#include "tests/support/WindowSupport.h"

namespace velmora {
namespace {

using testing::RunUntil;

class WalkEndToEnd : public testing::RealMainWindowTest {
 protected:
  void SetUp() override {
    if (!testing::DisplayAvailable()) GTEST_SKIP() << "no display";
    site_ = testing::MakeGallerySite();
    for (const testing::SiteFile& file : site_.files) {
      server_.Serve("/" + file.path, file.contentType, file.body);
      served_["/" + file.path] = file.body;
    }
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    form_->resize(1100, 800);
    const int sources = finished_[1];
    form_->txtUrl.set_text(server_.Url("/index.html"));
    form_->cmdGo_Click();
    ASSERT_TRUE(RunUntil([&] { return finished_[1] > sources; }, "the first gallery page"));
    form_->SelectTab(2);
    testing::Settle(300);
  }

  // A button's event window is its own: the click is its signal, as GTK raises it.
  static void Click(Gtk::Button& button) {
    ASSERT_TRUE(button.get_visible() && button.get_sensitive() && button.get_is_drawable());
    button.clicked();
  }

  // The entry showing the full picture `i` of the site, or null.
  const PictureEntry* FullPicture(std::size_t i) {
    const std::string url = server_.Url("/" + site_.fullPictures[i].path);
    for (const PictureEntry& entry : form_->imagesTool().Entries()) {
      if (entry.picture.url == url) return &entry;
    }
    return nullptr;
  }

  bool AwaitWalkEnd(const char* what) {
    // A walk of a few rounds of four pages, each waited on until quiet.
    return RunUntil([&] { return !form_->imagesTool().walkBar.Walking(); }, what);
  }

  testing::GallerySite site_;
  std::map<std::string, std::string> served_;
};

TEST_F(WalkEndToEnd, FullPicturesThenAllPagesGrowTheGridAndAskForNoPictureTwice) {
  ImagesTool& images = form_->imagesTool();
  WalkBar& bar = images.walkBar;
  ASSERT_TRUE(bar.row.get_visible());
  const std::size_t before = images.Entries().size();

  Click(bar.cmdFullPictures);
  EXPECT_TRUE(bar.Walking());
  EXPECT_TRUE(bar.cmdCancel.get_visible());
  EXPECT_FALSE(bar.cmdAllPages.get_sensitive()) << "one walk at a time";
  EXPECT_EQ(images.CurrentView(), ImagesTool::View::Grid) << "a walk's pictures are in the grid";
  ASSERT_TRUE(AwaitWalkEnd("the full pictures of page 1"));
  // Page 1 links its twelve pictures directly: each now stands with its size and type.
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(site_.fullPictures[i].path);
    const PictureEntry* entry = FullPicture(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->picture.width, site_.fullPictures[i].width);
    EXPECT_EQ(entry->picture.height, site_.fullPictures[i].height);
    EXPECT_EQ(entry->picture.type, site_.fullPictures[i].contentType);
  }
  EXPECT_EQ(images.Entries().size(), before) << "each full picture is its thumbnail's entry";
  EXPECT_EQ(bar.lblWalk.get_text(),
            "13 pages \u00b7 " + std::to_string(images.Entries().size()) + " pictures");

  // Then the next page, with its photo pages: the walk goes on from where it was.
  bar.spnPages.set_value(2);
  Click(bar.cmdAllPages);
  ASSERT_TRUE(RunUntil([&] { return images.Shown().size() > before; }, "the grid to grow"));
  EXPECT_FALSE(testing::Blank(testing::Photograph(*form_, "velmora-walk-midway.png"), images.grid))
      << "the grid draws its pictures";
  ASSERT_TRUE(AwaitWalkEnd("page 2 and its photo pages"));
  EXPECT_FALSE(testing::Blank(testing::Photograph(*form_, "velmora-walk-end.png"), images.grid));
  for (std::size_t i = 12; i < 24; ++i) {
    SCOPED_TRACE(site_.fullPictures[i].path);
    const PictureEntry* entry = FullPicture(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->picture.width, site_.fullPictures[i].width);
    EXPECT_EQ(entry->page.rfind(server_.Url("/photo/"), 0), 0u) << entry->page;
  }
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(server_.RequestCount("/" + site_.fullPictures[i].path), 1)
        << site_.fullPictures[i].path << " asked for twice";
  }
  EXPECT_EQ(server_.RequestCount("/index.html"), 1);

  // A walked picture's bytes are the window's, as served: no request for them.
  const std::string& path = site_.fullPictures[13].path;
  std::string held;
  bool answered = false;
  panes_[0]->HeldBytes(server_.Url("/" + path), [&](const BrowserControl::Bytes& bytes) {
    if (bytes) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(bytes->get_data(size));
      held.assign(data, size);
    }
    answered = true;
  });
  ASSERT_TRUE(RunUntil([&] { return answered; }, "the bytes of a walked picture"));
  EXPECT_EQ(held.size(), served_["/" + path].size());
  EXPECT_TRUE(held == served_["/" + path]) << "the bytes are not those served";
  EXPECT_EQ(server_.RequestCount("/" + path), 1);

  // Cancel keeps what was found; another page shown lets the walk go.
  const std::size_t found = images.Entries().size();
  bar.spnPages.set_value(4);
  Click(bar.cmdAllPages);
  Click(bar.cmdCancel);
  ASSERT_TRUE(AwaitWalkEnd("the cancel"));
  EXPECT_EQ(bar.lblWalk.get_text().substr(0, 10), "Cancelled:");
  EXPECT_GE(images.Entries().size(), found);
  form_->txtUrl.set_text(server_.Url("/spring.html"));
  form_->cmdGo_Click();
  ASSERT_TRUE(RunUntil([&] { return bar.Entries() == nullptr; }, "the walk let go"));
  EXPECT_FALSE(bar.lblWalk.get_visible());
}

}  // namespace
}  // namespace velmora
