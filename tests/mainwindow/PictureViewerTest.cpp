// The picture viewer of the Images tab, driven by keys as a user presses them in the window: Return
// or Space on a picture of the grid shows it large, fitted; Right and Left go through the grid's
// pictures in its order; 1 shows a picture 1:1, 0 fits it again; a turned JPEG shows turned, a
// moving GIF or WebP moves, an SVG is drawn again when zoomed, a huge picture is decoded at most
// at the size shown; Escape goes back to the grid with that picture under the cursor. The facts
// pane beside it shows the known facts only, and copies the position.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>

#include <functional>
#include <string>
#include <vector>

#include "hosted/PictureDecoder.h"
#include "hosted/PictureFacts.h"
#include "mainwindow/ImagesTool.h"
#include "support/ImagesToolWindow.h"
#include "support/Pictures.h"
#include "support/Screenshots.h"
#include "support/TempFolder.h"
#include "support/WindowSupport.h"

namespace velmora {
namespace {

using testing::Await;
using testing::PressKey;

constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 700;
constexpr guint32 kRed = 0xd02020ff;

std::string DataPicture(const std::string& name) {
  return testing::ReadFile(std::string(VELMORA_TEST_DATA) + "/pictures/" + name);
}

CensusImage Picture(const std::string& name, const std::string& type) {
  CensusImage picture;
  picture.url = "https://pics.example/" + name;
  picture.name = name;
  picture.type = type;
  picture.loaded = true;
  return picture;
}

// The pictures of the page, in page order, and the bytes the engine holds for them.
struct Held {
  CensusImage picture;
  std::string bytes;  // none held when empty
};

std::vector<Held> PagePictures() {
  return {
      {Picture("wide.png", "image/png"), testing::FilledPicture(1600, 1000, kRed, "png")},
      {Picture("turned.jpg", "image/jpeg"), DataPicture("turned.jpg")},
      {Picture("moving.gif", "image/gif"), DataPicture("moving.gif")},
      {Picture("moving.webp", "image/webp"), DataPicture("moving.webp")},
      {Picture("chart.svg", "image/svg+xml"), DataPicture("chart.svg")},
      {Picture("huge.jpg", "image/jpeg"), testing::FilledPicture(8000, 6000, kRed, "jpeg")},
      {Picture("gone.png", "image/png"), ""},
  };
}

// The colour of the screen at the middle of a widget, 0xRRGGBB.
guint32 ColourAtMiddle(Gtk::Widget& widget) {
  const Gtk::Allocation allocation = widget.get_allocation();
  int x = 0;
  int y = 0;
  widget.translate_coordinates(*widget.get_toplevel(), allocation.get_width() / 2,
                               allocation.get_height() / 2, x, y);
  const auto pixel = Gdk::Pixbuf::create(widget.get_toplevel()->get_window(), x, y, 1, 1);
  if (!pixel) return 0;
  const guint8* rgb = pixel->get_pixels();
  return (static_cast<guint32>(rgb[0]) << 16) | (static_cast<guint32>(rgb[1]) << 8) | rgb[2];
}

bool Reddish(guint32 rgb) {
  return (rgb >> 16) > 0xb0 && ((rgb >> 8) & 0xff) < 0x50 && (rgb & 0xff) < 0x50;
}

class PictureViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shown = std::make_unique<testing::ImagesToolWindow>(
        kWindowWidth, kWindowHeight, [this](ImagesToolParts& parts) {
          parts.downloadFolder = folder.path();
          parts.open = [this](const std::string& url) { opened.push_back(url); };
          parts.report = [this](const std::string& text) { reports.push_back(text); };
        });
    tool = shown->tool.get();
    std::vector<CensusImage> census;
    for (Held& held : PagePictures()) {
      census.push_back(held.picture);
      if (!held.bytes.empty()) shown->page.Hold(held.picture.url, std::move(held.bytes));
    }
    shown->ShowPage(census, "https://pics.example/page.html", "Pictures");
    tool->SetView(ImagesTool::View::Grid);
    ASSERT_TRUE(Await([&] { return tool->grid.LaidOut() && tool->grid.get_mapped(); }));
  }

  void Press(guint keyval, guint modifiers = 0) { PressKey(shown->window, keyval, modifiers); }

  // Waits for the viewer to show its picture at `position`, drawn.
  bool AwaitFrame(std::size_t position) {
    return Await([&] { return viewer().Position() == position && viewer().ShowsFrame(); });
  }

  std::string ShownName() const { return tool->Entries()[viewer().Entry()].picture.name; }
  PictureViewer& viewer() const { return tool->viewer; }

  testing::TempFolder folder;
  std::unique_ptr<testing::ImagesToolWindow> shown;
  ImagesTool* tool = nullptr;
  std::vector<std::string> opened;
  std::vector<std::string> reports;
};

TEST_F(PictureViewerTest, KeysGoThroughThePicturesAndEscapeComesBackToTheGrid) {
  Press(GDK_KEY_Return);  // the grid took the focus with its cursor on the first picture
  ASSERT_TRUE(tool->Viewing());
  ASSERT_TRUE(AwaitFrame(0));
  EXPECT_TRUE(viewer().get_visible());
  EXPECT_FALSE(tool->grid.get_visible()) << "the viewer stands in place of the grid";
  EXPECT_TRUE(viewer().area.has_focus());
  testing::Settle();
  EXPECT_TRUE(Reddish(ColourAtMiddle(viewer().area))) << std::hex << ColourAtMiddle(viewer().area);
  testing::SaveScreenIfAsked("viewer-fit");

  const int areaWidth = viewer().area.get_allocated_width();
  const int areaHeight = viewer().area.get_allocated_height();
  const struct {
    guint key;
    std::string name;
    bool fitted;
  } steps[] = {
      {GDK_KEY_1, "wide.png", false},      {GDK_KEY_0, "wide.png", true},
      {GDK_KEY_Right, "turned.jpg", true}, {GDK_KEY_Right, "moving.gif", true},
      {GDK_KEY_Left, "turned.jpg", true},  {GDK_KEY_End, "gone.png", true},
      {GDK_KEY_Right, "gone.png", true},   {GDK_KEY_Home, "wide.png", true},
      {GDK_KEY_plus, "wide.png", false},   {GDK_KEY_f, "wide.png", true},
  };
  for (const auto& step : steps) {
    Press(step.key);
    SCOPED_TRACE(gdk_keyval_name(step.key));
    EXPECT_EQ(ShownName(), step.name);
    EXPECT_EQ(viewer().Fitted(), step.fitted);
    if (step.name == "gone.png") {
      EXPECT_TRUE(Await([&] { return !viewer().Message().empty(); }))
          << "a picture whose bytes are gone says so";
      EXPECT_FALSE(viewer().ShowsFrame());
      continue;
    }
    ASSERT_TRUE(AwaitFrame(viewer().Position()));
    // Fitted, the picture is decoded no larger than the area shows it.
    if (step.fitted) {
      EXPECT_LE(viewer().DecodedWidth(), areaWidth);
      EXPECT_LE(viewer().DecodedHeight(), areaHeight);
    }
  }

  // 1:1 shows the picture's own pixels: decoded again at its size.
  Press(GDK_KEY_1);
  EXPECT_DOUBLE_EQ(viewer().Scale(), 1.0);
  EXPECT_TRUE(Await([&] { return viewer().DecodedWidth() == 1600; }));
  testing::Settle();
  testing::SaveScreenIfAsked("viewer-one-to-one");

  // Escape: the grid again, that picture under its cursor and selected alone.
  Press(GDK_KEY_End);
  Press(GDK_KEY_Left);  // huge.jpg
  Press(GDK_KEY_Escape);
  EXPECT_FALSE(tool->Viewing());
  EXPECT_TRUE(Await([&] { return tool->grid.get_visible() && !viewer().get_visible(); }));
  ASSERT_TRUE(tool->grid.Cursor().has_value());
  EXPECT_EQ(*tool->grid.Cursor(), 5u);
  EXPECT_EQ(tool->grid.Selected(), std::vector<std::size_t>{5});

  // Space opens too; Ctrl+Return opens the picture in the Browser tab instead.
  Press(GDK_KEY_space);
  ASSERT_TRUE(AwaitFrame(5));
  Press(GDK_KEY_Return, GDK_CONTROL_MASK);
  EXPECT_EQ(opened, std::vector<std::string>{"https://pics.example/huge.jpg"});
  Press(GDK_KEY_Escape);
  Press(GDK_KEY_Return, GDK_CONTROL_MASK);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_FALSE(tool->Viewing());
}

TEST_F(PictureViewerTest, EachKindOfPictureShowsAsItShould) {
  const auto view = [&](const std::string& name) {
    for (std::size_t i = 0; i < tool->Entries().size(); ++i) {
      if (tool->Entries()[i].picture.name == name) tool->ViewPicture(i);
    }
    return Await([&] { return ShownName() == name && viewer().ShowsFrame(); });
  };

  // Turned by its EXIF orientation: stored 1200 × 800, shown 800 × 1200.
  ASSERT_TRUE(view("turned.jpg"));
  testing::Settle();
  const int areaWidth = viewer().area.get_allocated_width();
  const int areaHeight = viewer().area.get_allocated_height();
  EXPECT_EQ(viewer().PictureWidth(), 800);
  EXPECT_EQ(viewer().PictureHeight(), 1200);
  EXPECT_LT(viewer().DecodedWidth(), viewer().DecodedHeight());
  EXPECT_LE(viewer().DecodedHeight(), areaHeight);
  testing::SaveScreenIfAsked("viewer-turned");

  // Moving pictures advance their frames.
  for (const char* name : {"moving.gif", "moving.webp"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(view(name));
    EXPECT_TRUE(viewer().Moving());
    EXPECT_TRUE(Await([&] { return viewer().FramesShown() >= 4; }));
  }
  for (int i = 0; i < 8; ++i) Press(GDK_KEY_plus);
  testing::Settle();
  testing::SaveScreenIfAsked("viewer-moving");
  // Out of sight it stops, and moves again when seen.
  tool->FollowTab(0);
  EXPECT_FALSE(viewer().Moving());
  tool->FollowTab(2);
  EXPECT_TRUE(Await([&] { return viewer().Moving(); }));

  // A drawing fills the area, and is drawn again, sharp, when zoomed in.
  ASSERT_TRUE(view("chart.svg"));
  EXPECT_FALSE(viewer().Moving());
  EXPECT_GT(viewer().Scale(), 1.0);
  const int fittedWidth = viewer().DecodedWidth();
  EXPECT_GT(fittedWidth, 420);
  PressKey(shown->window, GDK_KEY_plus, GDK_CONTROL_MASK);
  PressKey(shown->window, GDK_KEY_plus, GDK_CONTROL_MASK);
  EXPECT_TRUE(Await([&] { return viewer().DecodedWidth() > fittedWidth * 3 / 2; }));

  // A huge picture: decoded at the size shown, and 1:1 within the bound.
  ASSERT_TRUE(view("huge.jpg"));
  EXPECT_EQ(viewer().PictureWidth(), 8000);
  EXPECT_LE(viewer().DecodedWidth(), areaWidth);
  EXPECT_LE(viewer().DecodedHeight(), areaHeight);
  Press(GDK_KEY_1);
  EXPECT_TRUE(Await([&] { return viewer().DecodedWidth() > areaWidth; }));
  EXPECT_LE(static_cast<std::int64_t>(viewer().DecodedWidth()) * viewer().DecodedHeight(),
            kMaxViewedPixels);
  EXPECT_TRUE(Reddish(ColourAtMiddle(viewer().area)));
}

TEST_F(PictureViewerTest, TheViewerGoesThroughThePicturesInTheGridsOrder) {
  tool->cboSort.set_active(2);  // largest file first
  std::vector<std::string> grid;
  for (std::size_t entry : tool->Shown()) grid.push_back(tool->Entries()[entry].picture.name);
  tool->ViewPicture(tool->Shown().front());
  std::vector<std::string> viewed{ShownName()};
  for (std::size_t i = 1; i < grid.size(); ++i) {
    Press(GDK_KEY_Right);
    viewed.push_back(ShownName());
  }
  EXPECT_EQ(viewed, grid);
}

// A filter or order chosen while the viewer shows a picture: the viewer goes on through the new
// set from that picture, or gives way to the grid when the picture is filtered out.
TEST_F(PictureViewerTest, TheViewerFollowsTheGridsNewSet) {
  const auto onlyType = [](PictureType type) {
    return [type](ImagesTool& t) { t.chkType[static_cast<std::size_t>(type)].set_active(true); };
  };
  const struct {
    const char* change;
    std::function<void(ImagesTool&)> make;
    bool typed;              // in the filter's box, which has the focus
    std::size_t shown;       // pictures the grid shows after it
    const char* afterRight;  // "" when the viewer gave way to the grid
  } rows[] = {
      {"only JPEG", onlyType(PictureType::Jpeg), false, 2, "huge.jpg"},
      {"by type", [](ImagesTool& t) { t.cboSort.set_active(3); }, false, 7, "huge.jpg"},
      {"named like turned", [](ImagesTool& t) { t.txtContains.set_text("turn"); }, false, 1,
       "turned.jpg"},
      {"only GIF", onlyType(PictureType::Gif), false, 1, ""},
      {"typing moving", [](ImagesTool& t) { t.txtContains.set_text("moving"); }, true, 2, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    for (Gtk::CheckButton& type : tool->chkType) type.set_active(false);
    tool->txtContains.set_text("");
    tool->cboSort.set_active(0);
    ASSERT_TRUE(Await([&] { return tool->Shown().size() == 7; }));
    tool->ViewPicture(1);  // turned.jpg, between wide.png and moving.gif
    ASSERT_TRUE(AwaitFrame(1));
    reports.clear();
    if (row.typed) tool->txtContains.grab_focus();
    row.make(*tool);
    ASSERT_TRUE(Await([&] { return tool->Shown().size() == row.shown; }));  // typing waits a bit
    if (*row.afterRight == '\0') {
      EXPECT_FALSE(tool->Viewing());
      EXPECT_TRUE(tool->grid.get_visible());
      EXPECT_EQ(reports, std::vector<std::string>{"The filter hides turned.jpg"});
      EXPECT_EQ(tool->txtContains.has_focus(), row.typed) << "the focus is taken from the box";
      EXPECT_EQ(tool->grid.icons.has_focus(), !row.typed);
      continue;
    }
    ASSERT_TRUE(tool->Viewing());
    EXPECT_EQ(ShownName(), "turned.jpg");
    EXPECT_TRUE(viewer().ShowsFrame()) << "the picture shown is not loaded again";
    Press(GDK_KEY_Right);
    EXPECT_EQ(ShownName(), row.afterRight);
    EXPECT_TRUE(reports.empty());
  }
}

// What the pane shows of a picture: its known facts only, in their order; Copy puts the position
// on the clipboard.
TEST_F(PictureViewerTest, TheFactsPaneShowsKnownFactsOnly) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  CensusImage full = Picture("wide.png", "image/png");
  full.width = 1600;
  full.height = 1000;
  full.alt = "A red field";
  full.meta.creator = "A. Painter";
  full.meta.latitude = 48.85837;
  full.meta.longitude = 2.294481;
  CensusImage bare = Picture("gone.png", "");
  const struct {
    CensusImage picture;
    Rows rows;
  } cases[] = {
      {full,
       {{"Address", "https://pics.example/wide.png"},
        {"Found on", "https://pics.example/page.html"},
        {"Size", "1600 \u00d7 1000"},
        {"Type", "PNG"},
        {"Alt text", "A red field"},
        {"Position", "48.858370, 2.294481"},
        {"Creator", "A. Painter"}}},
      {bare,
       {{"Address", "https://pics.example/gone.png"},
        {"Found on", "https://pics.example/page.html"},
        {"Type", "PNG"}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.picture.name);
    shown->ShowPage({row.picture}, "https://pics.example/page.html", "Pictures");
    tool->ViewPicture(0);
    EXPECT_EQ(viewer().facts.Rows(), row.rows);
    EXPECT_NE(viewer().facts.CopyButton(FactKind::Address), nullptr);
    Gtk::Button* copy = viewer().facts.CopyButton(FactKind::Position);
    EXPECT_EQ(copy != nullptr, row.picture.meta.latitude.has_value());
    if (copy != nullptr) {
      testing::Settle();
      testing::SaveScreenIfAsked("viewer-facts");
      copy->clicked();
      EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "48.858370, 2.294481");
    }
  }
}

// What the decoder makes of bytes for a box: fitted (turned pictures turned), never enlarged but
// a drawing, none for a bomb or for what is no picture.
TEST(PictureDecoder, DecodesAtTheSizeAskedWithinTheBound) {
  const struct {
    std::string what;
    std::string bytes;
    int boxWidth, boxHeight;
    int width, height;  // decoded; 0: nothing
    bool moving;
  } rows[] = {
      {"a PNG larger than the box", testing::Png(1000, 800), 500, 500, 500, 400, false},
      {"a PNG smaller than the box", testing::Png(50, 20), 500, 500, 50, 20, false},
      {"a JPEG turned a quarter", DataPicture("turned.jpg"), 400, 400, 266, 400, false},
      {"an SVG, drawn larger", DataPicture("chart.svg"), 840, 840, 840, 420, false},
      {"a moving GIF, its frames whole", DataPicture("moving.gif"), 20, 20, 40, 30, true},
      {"a GIF of one frame", DataPicture("tall.gif"), 150, 150, 90, 150, false},
      {"a bomb", testing::PngBomb(), 20000, 20000, 0, 0, false},
      {"no picture", "GIF89a not really", 100, 100, 0, 0, false},
      {"nothing", "", 100, 100, 0, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const DecodedPicture picture = DecodePicture(TakeBytes(row.bytes), row.boxWidth, row.boxHeight);
    EXPECT_EQ(picture.still ? picture.still->get_width() : 0, row.width);
    EXPECT_EQ(picture.still ? picture.still->get_height() : 0, row.height);
    EXPECT_EQ(static_cast<bool>(picture.animation), row.moving);
  }
}

}  // namespace
}  // namespace velmora
