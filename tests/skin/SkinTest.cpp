// The skin: its colours, the colour pass over every kind of control, and what a skinned window
// really shows on screen.
#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/layout.h>
#include <gtkmm/listbox.h>
#include <gtkmm/notebook.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/textview.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosted/SkinCompanion.h"
#include "hosted/SkinControl.h"
#include "hosted/StatusBar.h"
#include "skin/modSkin.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowSupport.h"

namespace velmora {
namespace {

// The four colours given to ColorsForTypeName and ColorControls, in the 0x00BBGGRR layout that
// Bbggrr produces. Each differs from the others, so a check can tell which of the four a control
// took.
constexpr std::uint32_t kBack = 0x0005537C;
constexpr std::uint32_t kFore = 0x00FEFFF2;
constexpr std::uint32_t kPanel = 0x00102030;
constexpr std::uint32_t kPanelText = 0x00405060;

// Built by joining string literals with the build-time VELMORA_TEST_ASSETS path, so the sheet
// comes from the test assets.
std::filesystem::path SkinSheet() {
  return VELMORA_TEST_ASSETS "/skin/web-deep-red.css";
}

// The colour GTK draws a widget's background and text in, as 0x00BBGGRR.
struct Drawn {
  std::uint32_t background;
  std::uint32_t text;
};

// GdkRGBA channels run from 0.0 to 1.0. Each is scaled to 0–255 and rounded by adding 0.5 before
// truncating, so 0.5 becomes 128. Red goes in the low byte and blue in bits 16–23, matching the
// skin settings' layout.
std::uint32_t Bbggrr(const GdkRGBA& rgba) {
  const auto channel = [](double v) { return static_cast<std::uint32_t>(v * 255.0 + 0.5); };
  return channel(rgba.red) | channel(rgba.green) << 8 | channel(rgba.blue) << 16;
}

// Reads the colours from the widget's style context in its current state, so the result reflects
// whatever providers are attached at call time. The same call works before and after a colour
// pass.
Drawn DrawnColors(Gtk::Widget& widget) {
  GtkStyleContext* context = widget.get_style_context()->gobj();
  GdkRGBA* background = nullptr;
  // gtk_style_context_get allocates a new GdkRGBA for background-color and hands ownership to the
  // caller. It is freed below, once it has been converted.
  gtk_style_context_get(context, gtk_style_context_get_state(context), "background-color",
                        &background, nullptr);
  GdkRGBA text;
  // The text colour is written into a struct owned by this function, so it needs no freeing.
  gtk_style_context_get_color(context, gtk_style_context_get_state(context), &text);
  const Drawn drawn{Bbggrr(*background), Bbggrr(text)};
  gdk_rgba_free(background);
  return drawn;
}

// The skin's four colours, from its settings, head its style sheet as the colours its rules
// name; the skin's own rules follow.
TEST(SkinControl, TheStyleSheetNamesTheSettingsColours) {
  // CssColor reverses the byte order. 0x00FF0000 has its only set byte in the blue position and
  // gives "#0000FF", while 0x0005537C gives "#7C5305", red first.
  for (const auto& [value, css] : {std::pair{0x0005537Cu, "#7C5305"},
                                   {0x00FEFFF2u, "#F2FFFE"},
                                   {0x00000000u, "#000000"},
                                   {0x00FF0000u, "#0000FF"}}) {
    EXPECT_EQ(CssColor(value), css);
  }
  // Every setting differs in each channel, so a swapped channel or a mixed-up setting would break
  // the match. For example, backColor 0x00102030 must appear as "#302010".
  SkinSettings settings;
  settings.backColor = 0x00102030;
  settings.foreColor = 0x00405060;
  settings.panelColor = 0x00708090;
  settings.panelTextColor = 0x00A0B0C0;
  const std::string sheet = SkinControl(SkinSheet(), settings).StyleSheet();
  for (const auto& [name, css] : {std::pair{"skin_back", "#302010"},
                                  {"skin_fore", "#605040"},
                                  {"skin_panel", "#908070"},
                                  {"skin_panel_text", "#C0B0A0"}}) {
    // Each definition is matched with its exact spacing and trailing ";\n".
    EXPECT_NE(sheet.find(std::string("@define-color ") + name + " " + css + ";\n"),
              std::string::npos)
        << name << " in\n"
        << sheet;
  }
  // The sheet must end with the file's rules unchanged, so the definitions come before them. The
  // non-empty assert stops an empty file from matching as an empty suffix.
  const std::string rules = testing::ReadFile(SkinSheet());
  ASSERT_FALSE(rules.empty());
  EXPECT_EQ(sheet.substr(sheet.size() - rules.size()), rules);
}

TEST(SkinControl, AMissingOrBrokenSheetIsAnError) {
  testing::TempFolder dir;
  Gtk::Window window;
  SkinControl missing(dir / "none.css");
  EXPECT_THROW(missing.ApplyTo(window), std::runtime_error);
  // This sheet names a colour that is never defined and has no closing brace.
  testing::WriteFile(dir / "broken.css", "window { color: @no_such_colour; ");
  SkinControl broken(dir / "broken.css");
  EXPECT_THROW(broken.ApplyTo(window), std::runtime_error);
  // After both throws, the window still carries no skin.
  EXPECT_FALSE(testing::IsSkinned(window));
}

// Only the exact names listed get colours. CommandButton gets a background only, and PictureBox
// gets the panel colour as its background; the text controls get both. A change of letter case, a
// trailing space or an empty name gives neither.
TEST(ColorsForTypeName, ExactTypeNamesOnly) {
  const struct {
    std::string typeName;
    std::optional<std::uint32_t> background;
    std::optional<std::uint32_t> text;
  } cases[] = {
      {"CommandButton", kBack, std::nullopt},
      {"TextBox", kBack, kFore},
      {"ComboBox", kBack, kFore},
      {"FileListBox", kBack, kFore},
      {"DirListBox", kBack, kFore},
      {"DriveListBox", kBack, kFore},
      {"ListBox", kBack, kFore},
      {"ListView", kBack, kFore},
      {"PictureBox", kPanel, std::nullopt},
      {"Label", std::nullopt, std::nullopt},
      {"Frame", std::nullopt, std::nullopt},
      {"CheckBox", std::nullopt, std::nullopt},
      {"TabStrip", std::nullopt, std::nullopt},
      {"StatusBar", std::nullopt, std::nullopt},
      {"WebBrowser", std::nullopt, std::nullopt},
      {"SkinLabel", std::nullopt, std::nullopt},
      {"commandbutton", std::nullopt, std::nullopt},  // a near miss in letter case
      {"Textbox", std::nullopt, std::nullopt},
      {"PictureBox ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // kPanelText is passed, but no case here expects it back.
    const ControlColors colors = ColorsForTypeName(c.typeName, kBack, kFore, kPanel, kPanelText);
    EXPECT_EQ(colors.background, c.background) << c.typeName;
    EXPECT_EQ(colors.text, c.text) << c.typeName;
  }
}

TEST(ColorControls, EveryKindOfControlGetsItsColours) {
  Gtk::Window window;
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  Gtk::Button button("Go");
  Gtk::Entry entry;
  Gtk::ComboBoxText combo;
  Gtk::TreeView tree;
  Gtk::ListBox list;
  Gtk::TextView textView;
  Gtk::Image image;
  Gtk::DrawingArea drawing;
  Gtk::Label label("plain");
  Gtk::Frame frame("frame");
  Gtk::CheckButton check("check");
  Gtk::ToggleButton toggle("stays in");
  Gtk::Notebook notebook;
  StatusBar status(20);
  struct Expected {
    Gtk::Widget* widget;
    std::string_view typeName;
    bool background;  // takes a colour of the pass
    bool text;
  };
  // typeName is what TypeNameOf must report. An image and a drawing area both count as PictureBox,
  // and a toggle counts as CheckBox. TextView counts as RichTextBox, which takes neither colour.
  const std::vector<Expected> controls{
      {&button, "CommandButton", true, false}, {&entry, "TextBox", true, true},
      {&combo, "ComboBox", true, true},        {&tree, "ListView", true, true},
      {&list, "ListBox", true, true},          {&textView, "RichTextBox", false, false},
      {&image, "PictureBox", true, false},     {&drawing, "PictureBox", true, false},
      {&label, "Label", false, false},         {&frame, "Frame", false, false},
      {&check, "CheckBox", false, false},      {&toggle, "CheckBox", false, false},
      {&notebook, "TabStrip", false, false},   {&status, "StatusBar", false, false},
  };
  // ColorControls receives only the window, so the widgets must sit inside it to be reached.
  for (const Expected& c : controls) box.pack_start(*c.widget);
  window.add(box);
  std::vector<Drawn> before;
  // The colours before the pass are kept, so controls the pass skips are checked against their own
  // earlier colours rather than a fixed value.
  for (const Expected& c : controls) before.push_back(DrawnColors(*c.widget));

  // The pass must return 7, the number of entries here with the background flag set: button,
  // entry, combo, tree, list, image and drawing.
  EXPECT_EQ(ColorControls(window, kBack, kFore, kPanel, kPanelText), 7);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Expected& c = controls[i];
    EXPECT_EQ(TypeNameOf(*c.widget), c.typeName);
    const Drawn after = DrawnColors(*c.widget);
    // PictureBox expects the panel colour and other flagged controls the back colour. Anything
    // else must keep its earlier background.
    const std::uint32_t expectedBackground =
        c.typeName == "PictureBox" ? kPanel : (c.background ? kBack : before[i].background);
    EXPECT_EQ(after.background, expectedBackground) << c.typeName;
    EXPECT_EQ(after.text, c.text ? kFore : before[i].text) << c.typeName;
  }
}

TEST(CopyLabelsToSkinLabels, OneSkinLabelOverEveryPlainLabel) {
  Gtk::Window window;
  Gtk::Box outer(Gtk::ORIENTATION_VERTICAL);
  Gtk::Layout frame;  // the template's container
  Gtk::Label url("URL:");
  Gtk::Label hidden("hidden");
  Gtk::Label outside("outside the frame");
  Gtk::Button button("not a label");
  frame.put(url, 10, 20);
  url.set_size_request(40, 18);
  url.set_xalign(0);
  hidden.set_line_wrap(true);
  frame.put(hidden, 70, 5);
  hidden.set_size_request(30, 12);
  outer.pack_start(frame);
  outer.pack_start(outside);
  outer.pack_start(button);
  window.add(outer);
  window.show_all();
  // Hidden after show_all, so this label's visibility differs from the rest. Settle lets the
  // pending GTK events run.
  hidden.hide();
  testing::Settle(0);

  // The test runs twice. With true, only the labels inside the template's container are copied
  // (url and hidden, 2). With false, the Box's label is copied too (3); the button is never
  // copied.
  for (const bool templateContainerOnly : {true, false}) {
    std::vector<std::unique_ptr<SkinLabel>> SkinLabel1;
    // Each round starts with a fresh, hidden template at 0,0 as the vector's first element.
    SkinLabel1.push_back(std::make_unique<SkinLabel>());
    frame.put(*SkinLabel1[0], 0, 0);
    SkinLabel1[0]->hide();

    const int added = CopyLabelsToSkinLabels(window, SkinLabel1, templateContainerOnly);
    // The template and earlier skin labels are not plain labels.
    EXPECT_EQ(added, templateContainerOnly ? 2 : 3);
    // The vector holds the template plus one skin label per copy, so 2 copies give a size of 3.
    ASSERT_EQ(SkinLabel1.size(), static_cast<std::size_t>(added) + 1);
    EXPECT_EQ(SkinLabel1[1]->get_text(), "URL:");
    EXPECT_TRUE(SkinLabel1[1]->get_visible());
    // The Layout's child properties give the copy the same place url was put at, 10 and 20.
    EXPECT_EQ(frame.child_property_x(*SkinLabel1[1]).get_value(), 10);
    EXPECT_EQ(frame.child_property_y(*SkinLabel1[1]).get_value(), 20);
    int width = 0;
    int height = 0;
    SkinLabel1[1]->get_size_request(width, height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 18);
    EXPECT_FLOAT_EQ(SkinLabel1[1]->get_xalign(), 0) << "the caption keeps its alignment";
    EXPECT_FALSE(SkinLabel1[1]->get_line_wrap());
    EXPECT_EQ(SkinLabel1[2]->get_text(), "hidden");
    EXPECT_TRUE(SkinLabel1[2]->get_line_wrap());
    EXPECT_FALSE(SkinLabel1[2]->get_visible()) << "visible exactly when its plain label is";
    // With false, the third copy is of the label in the outer Box, yet it is put into the frame.
    if (!templateContainerOnly) {
      EXPECT_EQ(SkinLabel1[3]->get_text(), "outside the frame");
      EXPECT_EQ(SkinLabel1[3]->get_parent(), &frame)
          << "new skin labels go to the template's container";
    }
    EXPECT_EQ(url.get_text(), "URL:") << "plain labels are not changed";
    // The round's skin labels are taken out of the frame, so the next round starts with only the
    // original widgets there.
    for (auto& skinLabel : SkinLabel1) frame.remove(*skinLabel);
  }

  // A template that was never put into a container makes the copy throw logic_error.
  std::vector<std::unique_ptr<SkinLabel>> unplaced;
  unplaced.push_back(std::make_unique<SkinLabel>());
  EXPECT_THROW(CopyLabelsToSkinLabels(window, unplaced, false), std::logic_error);
}

TEST(ApplySkin, ASkinnedWindowShowsTheSkinsBackColour) {
  SkinControl skin(SkinSheet());
  Gtk::Window window;
  window.set_default_size(200, 120);
  Gtk::Button button("Skinned");
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(button, Gtk::PACK_SHRINK);
  window.add(box);
  ApplySkin(window, skin);
  EXPECT_TRUE(testing::IsSkinned(window));
  window.show_all();
  testing::Draw(window);
  // The window is captured at its default 200×120 after drawing.
  auto shot = Gdk::Pixbuf::create(window.get_window(), 0, 0, 200, 120);
  ASSERT_TRUE(shot);
  // A point below the button, where only the window's background is drawn.
  const guint8* pixel =
      shot->get_pixels() + 100 * shot->get_rowstride() + 100 * shot->get_n_channels();
  // Pixbuf bytes are R, G, B, so putting R in the low byte gives the 0x00BBGGRR layout. Comparing
  // CSS strings prints readable colours on failure.
  EXPECT_EQ(CssColor(static_cast<std::uint32_t>(pixel[0]) | pixel[1] << 8 | pixel[2] << 16),
            CssColor(skin.BackColor()));
}

// The choices of the tools' bars (the Source Code tab's As shown, Wrap, ...; the Images tab's
// List and Grid) are buttons that stay in: on the screen, one that is on is drawn in the skin's
// highlight and one that is off is not, after the colour pass as before it.
TEST(ApplySkin, AChoiceThatIsOnIsToldFromOneThatIsOff) {
  SkinControl skin(SkinSheet());
  Gtk::Window window;
  Gtk::Box box(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::ToggleButton toggleOn("Wrap"), toggleOff("Colours");
  Gtk::RadioButton optionOn("List"), optionOff("Grid");
  optionOff.join_group(optionOn);
  // With set_mode(false), the radio buttons are drawn as buttons that stay in, without an
  // indicator.
  for (Gtk::RadioButton* option : {&optionOn, &optionOff}) option->set_mode(false);
  const struct {
    Gtk::ToggleButton* button;
    bool on;
  } choices[] = {{&toggleOn, true}, {&toggleOff, false}, {&optionOn, true}, {&optionOff, false}};
  for (const auto& c : choices) {
    box.pack_start(*c.button, Gtk::PACK_SHRINK);
    c.button->set_can_focus(false);
  }
  window.add(box);
  // The on/off states are set before the colour pass and the skin, so both apply to buttons
  // already in their state.
  for (const auto& c : choices) c.button->set_active(c.on);
  // The colour pass runs first and ApplySkin second, the order the test's comment describes.
  ColorControls(window, skin.BackColor(), skin.ForeColor(), skin.PanelColor(), kPanelText);
  ApplySkin(window, skin);
  window.show_all();
  testing::Draw(window);
  auto shot =
      Gdk::Pixbuf::create(window.get_window(), 0, 0, window.get_width(), window.get_height());
  ASSERT_TRUE(shot);
  for (const auto& c : choices) {
    // Inside the button's frame, left of its caption.
    const auto place = c.button->get_allocation();
    // The sample is taken at the button's vertical middle, 5 pixels in from its left edge. Its
    // allocation is used directly as coordinates in the shot of the window.
    const guint8* pixel = shot->get_pixels() +
                          (place.get_y() + place.get_height() / 2) * shot->get_rowstride() +
                          (place.get_x() + 5) * shot->get_n_channels();
    const std::string drawn =
        CssColor(static_cast<std::uint32_t>(pixel[0]) | pixel[1] << 8 | pixel[2] << 16);
    // A button that is on must show the skin's fore colour as its highlight. One that is off only
    // needs to differ from it.
    if (c.on) {
      EXPECT_EQ(drawn, CssColor(skin.ForeColor())) << c.button->get_label() << " is on";
    } else {
      EXPECT_NE(drawn, CssColor(skin.ForeColor())) << c.button->get_label() << " is off";
    }
  }
}

TEST(SkinCompanion, WindowsOpenedLaterWearTheSkinUntilItEnds) {
  SkinControl skin(SkinSheet());
  SkinCompanion companion;
  // Start before Attach does nothing; only after Attach does Start take effect.
  companion.Start();
  EXPECT_FALSE(companion.Started()) << "nothing to apply before it is attached";
  companion.Attach(skin);
  companion.Start();
  EXPECT_TRUE(companion.Started());

  Gtk::Window dialog;
  EXPECT_FALSE(testing::IsSkinned(dialog));
  dialog.show();
  // The dialog was unskinned when built. It is skinned only once showing it lets events run.
  testing::Settle(0);
  EXPECT_TRUE(testing::IsSkinned(dialog));

  companion.End();
  // A second End is tolerated. After it, windows shown later stay unskinned.
  companion.End();
  EXPECT_FALSE(companion.Started());
  Gtk::Window later;
  later.show();
  testing::Settle(0);
  EXPECT_FALSE(testing::IsSkinned(later));
}

}  // namespace
}  // namespace velmora
