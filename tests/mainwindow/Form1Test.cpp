// The main window's commands, menus and pane events, with fake browser panes: which pane each
// command acts on, what reaches the address box, the caption and the status bar, and when the
// page analysis runs.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/modIdentity.h"
#include "mainwindow/Form1.h"
#include "support/FakeBrowserControl.h"
#include "support/TempFolder.h"
#include "support/WindowSupport.h"

namespace velmora {
namespace {

using testing::FakeBrowserControl;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Records what the window asked of the parts beyond it.
class RecordingSeams : public Form1Seams {
 public:
  // Each void seam appends its own name to calls, so a test can compare the exact sequence the
  // window used, as in Load expecting SkinWindow before ShowHelp.
  void SkinWindow(Gtk::Window&) override { calls.push_back("SkinWindow"); }
  // Returns showHelp as it stands, with no trimming, so the help test can hand the window values
  // like "1 " and "yes" and see only the exact "1" open help.
  std::string ShowHelpSetting() const override { return showHelp; }
  void ShowHelp() override { calls.push_back("ShowHelp"); }
  void UnloadHelp() override { calls.push_back("UnloadHelp"); }
  void ShowWebsite() override { calls.push_back("ShowWebsite"); }
  void ShowAbout() override { calls.push_back("ShowAbout"); }
  void UnloadSplash() override { calls.push_back("UnloadSplash"); }
  void MainWindowClosed() override { calls.push_back("MainWindowClosed"); }
  // The call is recorded whether or not it succeeds; the result comes from toolsDone, so one test
  // can make the Tools commands succeed and then fail.
  bool AddToIETools() override {
    calls.push_back("AddToIETools");
    return toolsDone;
  }
  bool RemoveFromIETools() override {
    calls.push_back("RemoveFromIETools");
    return toolsDone;
  }

  // A key that is absent yields the caller's default, while a key that is present wins even if its
  // stored value is empty.
  std::string GetSetting(std::string_view key, std::string_view defaultValue) const override {
    const auto found = settings.find(std::string(key));
    return found == settings.end() ? std::string(defaultValue) : found->second;
  }
  // Declared const to match the interface, yet it writes; that works only because settings is
  // mutable. The Source Code test reads back what the window saved here.
  void SaveSetting(std::string_view key, std::string_view value) const override {
    settings[std::string(key)] = std::string(value);
  }

  // The default "1" means every test that leaves it alone sees the window open help at Load.
  std::string showHelp = "1";
  // Tests may seed this map before Make, so the window reads the seeded choices when it loads.
  mutable std::map<std::string, std::string> settings;
  bool toolsDone = true;
  // Tests clear this before a step, because Load has already added SkinWindow and ShowHelp.
  std::vector<std::string> calls;
};

// Answers the File > Open dialog from a script: a file name, or nothing for Cancel.
class ScriptedFileDialog : public OpenFileDialog {
 public:
  // Consumes one scripted answer per call, taking the front of the list first. FileName changes
  // only when a name is chosen, so after a Cancel it still holds the last chosen file, which the
  // File > Open test checks.
  std::optional<std::string> ShowOpen(Gtk::Window&) override {
    ++shown;
    // An empty script and a nullopt entry both mean Cancel; only the nullopt entry is removed.
    // With answers {nullopt, "x", nullopt}, the calls give Cancel, "x", Cancel.
    if (answers.empty() || !answers.front()) {
      if (!answers.empty()) answers.erase(answers.begin());
      return std::nullopt;
    }
    // FileName is the field the window exposes through form->fileDialog(); it is set before the
    // answer is removed from the script.
    FileName = *answers.front();
    answers.erase(answers.begin());
    return FileName;
  }
  // Records every proposed folder and then returns folderAnswer; a nullopt answer stands for
  // Cancel.
  std::optional<std::filesystem::path> ShowSaveFolder(
      Gtk::Window&, const std::filesystem::path& proposed) override {
    proposedFolders.push_back(proposed);
    return folderAnswer;
  }
  // Each call adds "title: proposed" to asked and returns the same fileAnswer, so a test that
  // resets fileAnswer turns the next chooser into a Cancel.
  std::optional<std::filesystem::path> ShowSaveFile(
      Gtk::Window&, const std::string& title, const std::filesystem::path& proposed) override {
    asked.push_back(title + ": " + proposed.string());
    return fileAnswer;
  }
  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> asked;  // "title: proposed file"
  std::optional<std::filesystem::path> fileAnswer;
  // Counts every ShowOpen call, including the ones answered with Cancel.
  int shown = 0;
  std::optional<std::filesystem::path> folderAnswer;
  std::vector<std::filesystem::path> proposedFolders;
};

// Every test gets its own temporary work folder, recording seams and three fake panes. Make builds
// a Form1 from them, and Load runs Form_Load separately, so a test can check the window before and
// after loading.
class Form1Test : public ::testing::Test {
 protected:
  // LoadIdentity runs before Make, so the window is built with the identity values the tests
  // compare against, such as strWebsite and strProductName.
  void SetUp() override {
    LoadIdentity();
    Make();
  }

  // A test may call Make again to rebuild the window, for example after changing seams. Assigning
  // form destroys the old Form1, and fakes and fileDialog are repointed at the new objects.
  void Make(const std::string& firstAddress = "", const std::string& firstState = "") {
    Form1Parts parts;
    parts.firstAddress = firstAddress;
    parts.firstState = firstState;
    // Raw pointers are taken before ownership moves into parts. They stay valid only as long as
    // form lives; in the tests, pane 1 shows the source and pane 2 the gallery.
    for (int i = 0; i < 3; ++i) {
      auto pane = std::make_unique<FakeBrowserControl>();
      fakes[i] = pane.get();
      parts.panes[static_cast<std::size_t>(i)] = std::move(pane);
    }
    auto dialog = std::make_unique<ScriptedFileDialog>();
    fileDialog = dialog.get();
    parts.fileDialog = std::move(dialog);
    // The work files and the download folder both live under the temporary folder, so ReadFile can
    // check what the window writes, and Save Images proposes folders under Downloads.
    parts.workFiles = WorkFiles(work.path());
    parts.downloadFolder = work.path() / "Downloads";
    // form is declared after seams, so it is destroyed first and never outlives the seams it
    // points to.
    parts.seams = &seams;
    form = std::make_unique<Form1>(std::move(parts));
  }

  // Kept apart from Make so a test can look at the window before Form_Load, such as the "Form1"
  // title.
  void Load() { form->Form_Load(); }

  FakeBrowserControl& pane(int i) { return *fakes[i]; }
  // Returns the three panes' visibility in pane order, for comparison with a literal like {true,
  // false, false}.
  std::vector<bool> Visible() { return {pane(0).Visible(), pane(1).Visible(), pane(2).Visible()}; }
  // Clears only each pane's call list, not its navigations or the seams' calls, so
  // navigations.back() stays usable after a clear.
  void ClearCalls() {
    for (auto* fake : fakes) fake->calls.clear();
  }
  // Counts exact matches of the call string, arguments included, for example "Navigate
  // /path/source.htm".
  long Count(int i, const std::string& call) {
    return std::count(pane(i).calls.begin(), pane(i).calls.end(), call);
  }

  TempFolder work;
  RecordingSeams seams;
  ScriptedFileDialog* fileDialog = nullptr;
  // Indexed 0 to 2 like parts.panes; these pointers are null until Make runs.
  FakeBrowserControl* fakes[3] = {};
  std::unique_ptr<Form1> form;
};

// Save Images saves a few pictures at a time through pane 0, data: pictures directly, goes on as
// each one ends, and Cancel stops it with a summary of what it did.
TEST_F(Form1Test, SaveImagesSavesAFewAtATimeUntilCancelled) {
  // Asking for Save Images before any page has finished loading is the empty case: a status
  // message and no dialog.
  Load();
  form->mnuFileItem_Click(2);
  EXPECT_EQ(form->saveImagesWindow(), nullptr) << "no page, no pictures, no dialog";
  EXPECT_EQ(form->sb1.PanelText(1), "The page shows no images to save");

  // Eleven pictures in all: one data: picture plus p0 to p9, which is where the "of 11" in the
  // summary comes from.
  std::string html = "<img src=\"data:image/gif;base64,R0lGODlh\">";
  for (int i = 0; i < 10; ++i) html += "<img src=\"p" + std::to_string(i) + ".png\">";
  // The fields are address, title, markup and base URL; the base is empty, so relative sources
  // resolve against the page address.
  pane(0).FinishLoad({"https://pics.example/a/", "Pictures", "<body>" + html + "</body>", ""});
  const std::filesystem::path into = work.path() / "kept";
  // The folder chooser's answer; the proposal it receives is checked next.
  fileDialog->folderAnswer = into;
  form->mnuFileItem_Click(2);
  // The proposed folder is Downloads joined with the page's host name.
  EXPECT_EQ(fileDialog->proposedFolders.back(), work.path() / "Downloads" / "pics.example");
  SaveImagesWindow* window = form->saveImagesWindow();
  ASSERT_NE(window, nullptr);
  // The data: picture is written straight into the chosen folder, as image.gif, without a pane
  // save.
  EXPECT_EQ(ReadFile(into / "image.gif"), "GIF89a");
  ASSERT_EQ(pane(0).saves.size(), SaveImagesWindow::kAtOnce);
  EXPECT_EQ(pane(0).saves[0].uri, "https://pics.example/a/p0.png");
  EXPECT_EQ(pane(0).saves[0].folder, into);

  // Each save that ends, whether it succeeded or failed, starts one more, so two endings give
  // kAtOnce + 2 saves.
  pane(0).FinishSave(0, {into / "p0.png", ""});
  pane(0).FinishSave(1, {{}, "the server answered 404 Not Found"});
  EXPECT_EQ(pane(0).saves.size(), SaveImagesWindow::kAtOnce + 2);
  EXPECT_TRUE(window->Running());

  // Cancel marks every save still pending (index 2 onwards) as cancelled.
  window->cmdCancel.clicked();
  EXPECT_FALSE(window->Running());
  EXPECT_TRUE(std::all_of(pane(0).saves.begin() + 2, pane(0).saves.end(),
                          [](const auto& save) { return save.cancelled; }));
  // A cancelled save that reports back after Cancel must not start another one.
  pane(0).FinishSave(2, {{}, "cancelled"});
  EXPECT_EQ(pane(0).saves.size(), SaveImagesWindow::kAtOnce + 2) << "nothing starts after Cancel";
  // Two saved: the data: picture and p0. One failed: p1. The rest were cancelled, out of the
  // eleven images.
  EXPECT_EQ(window->Summary(),
            "Cancelled: saved 2 of 11 images in " + into.string() + "; 1 failed");
  EXPECT_EQ(
      window->Failures(),
      std::vector<std::string>{"https://pics.example/a/p1.png: the server answered 404 Not Found"});
  // The same summary line is also shown in status panel 1.
  EXPECT_EQ(form->sb1.PanelText(1), window->Summary());
}

// A note told at start stays above the panes while the pages change the status bar, each note
// once, until the user closes it.
TEST_F(Form1Test, AStartNoteStaysUntilClosed) {
  Load();
  // The note bar stays hidden until a note is told.
  EXPECT_FALSE(form->noteBar.get_visible());
  form->noteBar.Tell("The bookmarks file could not be read");
  form->noteBar.Tell("The pages of last time were not opened again");
  // A note that is told twice appears only once, in the order first told.
  form->noteBar.Tell("The bookmarks file could not be read");
  // Status text changes go to the status bar, so the notes are left as they were.
  pane(0).StatusTextChange.emit("Done");
  pane(0).StatusTextChange.emit("");
  EXPECT_EQ(form->noteBar.Text(),
            "The bookmarks file could not be read\nThe pages of last time were not opened again");
  // Closing the bar both hides it and forgets its notes, so a later Tell starts a new list.
  form->noteBar.response(GTK_RESPONSE_CLOSE);
  EXPECT_FALSE(form->noteBar.get_visible());
  EXPECT_EQ(form->noteBar.Text(), "");
  form->noteBar.Tell("Later");
  EXPECT_EQ(form->noteBar.Text(), "Later");
}

// The first page: the home page, an address from the command line, or a window of last time come
// back with its back/forward list in one load (its address only when the list is not taken).
TEST_F(Form1Test, TheFirstPageIsHomeTheAddressGivenOrTheWindowOfLastTime) {
  // A readable state is restored in one call and no Navigate follows. The "damaged" state still
  // calls RestoreSessionState and then falls back to navigating to the address.
  const struct {
    const char* address;
    const char* state;
    std::vector<std::string> calls;
  } cases[] = {
      {"", "", {"GoHome"}},
      {"file:///tmp/opened.html", "", {"Navigate file:///tmp/opened.html"}},
      {"http://a.example/2",
       "http://a.example/1\tOne\n*http://a.example/2\tTwo\n",
       {"RestoreSessionState"}},
      {"http://a.example/2", "damaged", {"RestoreSessionState", "Navigate http://a.example/2"}},
  };
  // Each case rebuilds the window, so pane 0's calls contain only what that Load did.
  for (const auto& c : cases) {
    Make(c.address, c.state);
    Load();
    EXPECT_EQ(pane(0).calls, c.calls) << c.address << " " << c.state;
  }
}

// Ctrl and +, -, 0 or the wheel zoom the pane the user is looking at, step by step, within the
// steps' range; the other panes keep their zoom.
TEST_F(Form1Test, ZoomActsOnTheVisiblePane) {
  Load();
  // Tab 1 is shown, so the zoom must act on pane 1 and leave pane 0 alone.
  form->SelectTab(1);
  const struct {
    guint key;
    guint modifiers;
    double level;
  } steps[] = {
      {GDK_KEY_plus, GDK_CONTROL_MASK | GDK_SHIFT_MASK, 1.1},
      {GDK_KEY_equal, GDK_CONTROL_MASK, 1.25},
      {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, 1.1},
      {GDK_KEY_0, GDK_CONTROL_MASK, 1.0},
      {GDK_KEY_minus, GDK_CONTROL_MASK, 0.9},
  };
  // Trace from 1.0: Ctrl+Shift+plus gives 1.1, Ctrl+= gives 1.25, keypad minus gives 1.1, Ctrl+0
  // resets to 1.0, and minus gives 0.9. Both plus keys zoom in.
  for (const auto& s : steps) {
    EXPECT_TRUE(form->HandleShortcut(s.key, s.modifiers)) << s.key;
    EXPECT_DOUBLE_EQ(pane(1).ZoomLevel(), s.level) << s.key;
  }
  // Twenty steps down stop at the smallest step and go no further.
  for (int i = 0; i < 20; ++i) form->ZoomActivePane(-1);
  EXPECT_DOUBLE_EQ(pane(1).ZoomLevel(), 0.3) << "the smallest step is the floor";
  // The wheel without Ctrl is not handled, so the scroll goes on to the pane.
  EXPECT_FALSE(form->HandleZoomScroll(-1, 0)) << "the wheel alone scrolls";
  // A wheel direction of -1 with Ctrl zooms in by one step, from 0.3 to 0.5, which is the opposite
  // sign to ZoomActivePane(-1).
  EXPECT_TRUE(form->HandleZoomScroll(-1, GDK_CONTROL_MASK));
  EXPECT_DOUBLE_EQ(pane(1).ZoomLevel(), 0.5);
  // Panes 0 and 2 were never the active pane, so they keep their zoom of 1.0.
  EXPECT_DOUBLE_EQ(pane(0).ZoomLevel(), 1.0);
  EXPECT_DOUBLE_EQ(pane(2).ZoomLevel(), 1.0);
}

TEST_F(Form1Test, LoadSetsUpTheWindow) {
  // source.htm is written before Load so the test can show that Load keeps its contents while
  // every other work file is filled with "\r\n".
  WriteFile(work / "source.htm", "kept");
  EXPECT_EQ(form->get_title(), "Form1");
  Load();
  // The caption changes only when pane 0 reports a title; loading alone leaves "Form1".
  EXPECT_EQ(form->get_title(), "Form1") << "until pane 0 reports a title";
  EXPECT_EQ(form->cmdWebsite.get_label(), "Visit " + strWebsite);
  EXPECT_EQ(form->mnuViewItem[3].get_label(), strWebsite);
  EXPECT_EQ(form->sb1.PanelCount(), 2);
  // Only pane 0 is visible after Load, and it is the only pane sent home.
  EXPECT_EQ(Visible(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(pane(0).calls, std::vector<std::string>{"GoHome"});
  // SkinWindow comes before ShowHelp; help opens because showHelp is the default "1".
  EXPECT_EQ(seams.calls, (std::vector<std::string>{"SkinWindow", "ShowHelp"}));
  ASSERT_EQ(form->SkinLabel1.size(), 1u) << "the window has no plain labels to cover";
  EXPECT_FALSE(form->SkinLabel1[0]->get_visible()) << "the template stays hidden";
  // Every work file exists after Load, checked in kCreationOrder.
  for (std::string_view name : workfile::kCreationOrder) {
    EXPECT_EQ(ReadFile(work.path() / name), name == workfile::kSourceView ? "kept" : "\r\n")
        << name;
  }
}

TEST_F(Form1Test, HelpOpensAtLoadOnlyWhenTheSettingIsExactlyOne) {
  // Only the exact string "1" opens help; "0", the empty string, "1 " with a trailing space and
  // "yes" do not.
  for (const auto& [setting, opens] :
       {std::pair{"1", true}, {"0", false}, {"", false}, {"1 ", false}, {"yes", false}}) {
    seams.calls.clear();
    seams.showHelp = setting;
    // The window is rebuilt after the setting changes, since it is Form_Load that reads the
    // setting.
    Make();
    Load();
    EXPECT_EQ(std::count(seams.calls.begin(), seams.calls.end(), "ShowHelp"), opens ? 1 : 0)
        << "setting \"" << setting << "\"";
  }
}

TEST_F(Form1Test, TabsShowOnePaneAndCommandsFindTheActiveOne) {
  Load();
  for (int tab = 0; tab < 3; ++tab) {
    // set_current_page is used instead of SelectTab, to behave like a click on the tab.
    form->TabStrip1.set_current_page(tab);  // a click on the tab
    std::vector<bool> expected(3, false);
    expected[static_cast<std::size_t>(tab)] = true;
    EXPECT_EQ(Visible(), expected) << "tab " << tab;

    ClearCalls();
    // Back and Forward each stop all three panes and then act only on the visible one, so every
    // pane records Stop twice.
    form->cmbBack_Click();
    form->cmdForward_Click();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Count(i, "Stop"), 2) << "every pane stops, tab " << tab;
      EXPECT_EQ(Count(i, "GoBack"), i == tab ? 1 : 0) << "tab " << tab;
      EXPECT_EQ(Count(i, "GoForward"), i == tab ? 1 : 0) << "tab " << tab;
    }
  }
  // SelectTab moves the tab strip as well as showing the pane.
  for (int tab = 0; tab < 3; ++tab) {
    form->SelectTab(tab);
    EXPECT_EQ(form->TabStrip1.get_current_page(), tab);
    EXPECT_TRUE(pane(tab).Visible());
  }
}

TEST_F(Form1Test, BackInTheImagesTabReturnsToTheGallery) {
  Load();
  // The finished page makes pane 2 navigate to the gallery; the gallery's path is pane 2's last
  // navigation.
  pane(0).FinishLoad({"http://h.example/p.html", "Page", "<img src=\"a.gif\">", ""});
  const std::string gallery = pane(2).navigations.back();
  pane(2).FinishLoad({"file://" + gallery, "", "", ""});
  // This is the unnumbered step before; here the image link followed in pane 2 is what Back must
  // undo.
  pane(2).FinishLoad({"http://h.example/a.gif", "", "", ""});  // an image link followed
  form->SelectTab(2);
  const std::string address = form->txtUrl.get_text();
  // In the Images tab, Back goes back in pane 2 itself. The address box stays as it was, because
  // only pane 0 feeds it.
  form->cmbBack_Click();
  EXPECT_EQ(pane(2).LocationURL(), "file://" + gallery);
  EXPECT_EQ(form->txtUrl.get_text(), address) << "only pane 0 updates the address box";
}

TEST_F(Form1Test, GoLoadsTheTypedTextInPaneZeroWhateverTabShows) {
  Load();
  form->SelectTab(1);
  form->txtUrl.set_text("example.org/page");
  ClearCalls();
  // Go always loads the typed text in pane 0, even while tab 1 shows, and switches no tab.
  form->cmdGo_Click();
  EXPECT_EQ(pane(0).calls, std::vector<std::string>{"Navigate example.org/page"});
  EXPECT_TRUE(pane(1).calls.empty());
  EXPECT_EQ(Visible(), (std::vector<bool>{false, true, false})) << "no tab is selected";

  form->txtUrl.set_text("other.example");
  // Key 13 (Enter) acts like Go; any other key navigates nothing, so navigations stays at 2.
  form->txtUrl_KeyPress(13);
  EXPECT_EQ(pane(0).navigations.back(), "other.example");
  form->txtUrl_KeyPress('a');
  EXPECT_EQ(pane(0).navigations.size(), 2u);
}

TEST_F(Form1Test, SendToBrowserCarriesTheActivePanesAddress) {
  Load();
  pane(0).FinishLoad({"http://h.example/page.html", "Page", "", ""});
  pane(2).FinishLoad({"http://h.example/img/a.gif", "", "", ""});
  // From tab 2, the gallery picture's address is sent; from tab 0, pane 0's own address is loaded
  // again.
  for (const auto& [tab, address] :
       {std::pair{2, "http://h.example/img/a.gif"}, {0, "http://h.example/page.html"}}) {
    form->SelectTab(tab);
    ClearCalls();
    // Copies the active pane's address into the box, switches to tab 0 and navigates pane 0 to it.
    form->Command1_Click();
    EXPECT_EQ(form->txtUrl.get_text(), address);
    EXPECT_EQ(form->TabStrip1.get_current_page(), 0);
    EXPECT_EQ(Visible(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(pane(0).calls.back(), std::string("Navigate ") + address) << "tab " << tab;
  }
}

TEST_F(Form1Test, BackDirectoryWorksOnTheAddressBoxText) {
  Load();
  // Each step cuts the text back to the previous slash. At the root, the box shows the bare
  // "host/", while the navigation keeps the scheme it had; an empty box gives "/".
  const struct {
    std::string typed;
    std::string expected;
    std::string navigated;
  } cases[] = {
      {"http://host/dir/page.html", "http://host/dir/", "http://host/dir/"},
      {"http://host/dir/", "http://host/", "http://host/"},
      // At the root the box shows the bare host; the page opened keeps its scheme.
      {"http://host/", "host/", "http://host/"},
      {"https://host/", "host/", "https://host/"},
      {"", "/", "/"},
      {"https://host/a/b/c.png", "https://host/a/b/", "https://host/a/b/"},
  };
  for (const auto& c : cases) {
    // Tab 2 shows, yet the command reads the box text and not pane 2, and it ends on tab 0.
    form->SelectTab(2);
    form->txtUrl.set_text(c.typed);
    form->cmdBackDir_Click();
    EXPECT_EQ(form->txtUrl.get_text(), c.expected) << c.typed;
    EXPECT_EQ(pane(0).navigations.back(), c.navigated) << c.typed;
    EXPECT_EQ(form->TabStrip1.get_current_page(), 0);
  }
}

TEST_F(Form1Test, EveryFinishedPageOfPaneZeroIsAnalysed) {
  Load();
  // The fourth field is the document's base URL, which takes precedence over the page address when
  // resolving relative sources.
  pane(0).FinishLoad({"https://h.example/a/page.html", "A page",
                      "<body><img src=\"pic.gif\"><a href=\"big.jpg\">x</a></body>",
                      "https://cdn.example/b/"});
  EXPECT_EQ(form->Analysis()->lists.Links[1],
            std::vector<std::string>{"https://cdn.example/b/pic.gif"})
      << "the document's base URL is used";
  // The link's href is kept exactly as written, without being resolved.
  EXPECT_EQ(form->Analysis()->lists.frmList[0], std::vector<std::string>{"big.jpg"});
  // One analysis navigates pane 1 to source.htm and pane 2 to imagepage.html, once each.
  EXPECT_EQ(pane(1).navigations, std::vector<std::string>{(work / "source.htm").string()});
  EXPECT_EQ(pane(2).navigations, std::vector<std::string>{(work / "imagepage.html").string()});
  EXPECT_NE(ReadFile(work / "imagepage.html").find("https://cdn.example/b/pic.gif"),
            std::string::npos);

  // Panes 1 and 2 finishing their views start nothing.
  pane(1).FinishLoad({"file://" + (work / "source.htm").string(), "", "", ""});
  // Together with the pane 1 load just before, these finished loads must not start another
  // analysis, so each navigation count stays at 1.
  pane(2).FinishLoad({"file://" + (work / "imagepage.html").string(), "", "", ""});
  EXPECT_EQ(pane(1).navigations.size(), 1u);
  EXPECT_EQ(pane(2).navigations.size(), 1u);
}

TEST_F(Form1Test, RefreshAnalysesAtOnceAndAgainWhenTheReloadFinishes) {
  Load();
  pane(0).FinishLoad({"http://h.example/p.html", "P", "<img src=x.gif>", ""});
  form->SelectTab(2);
  ClearCalls();
  // Refresh, issued from tab 2, returns to tab 0, stops and reloads pane 0, and analyses again at
  // once, which is the one source.htm navigation.
  form->cmdRefresh_Click(0);
  EXPECT_EQ(form->TabStrip1.get_current_page(), 0);
  EXPECT_EQ(pane(0).calls, (std::vector<std::string>{"Stop", "Refresh"}));
  EXPECT_EQ(Count(1, "Navigate " + (work / "source.htm").string()), 1);
  // When the reload finishes, the page is analysed again: imagepage.html has now been navigated
  // twice since the clear, and the lists show y.gif.
  pane(0).FinishLoad({"http://h.example/p.html", "P", "<img src=y.gif>", ""});
  EXPECT_EQ(Count(2, "Navigate " + (work / "imagepage.html").string()), 2);
  EXPECT_EQ(form->Analysis()->lists.frmList[1], std::vector<std::string>{"y.gif"});
}

// Pictures the engine loads after the analysis join it at most once a second as a new version of
// the same page, made of what is new; the gallery pane shows them when the gallery changed.
TEST_F(Form1Test, PicturesLoadedLaterJoinTheAnalysedPage) {
  // Builds a square picture of the given width, with bytes set to 1000 plus the width; a width of
  // 40 gives 1040.
  const auto loaded = [](const std::string& url, int width) {
    LoadedPicture picture;
    picture.url = url;
    picture.mimeType = "image/png";
    picture.width = picture.height = width;
    picture.bytes = 1000u + static_cast<unsigned>(width);
    return picture;
  };
  Load();
  pane(0).FinishLoad({"http://h.example/p.html", "P", "<img src=a.png>", ""});
  // Kept so the test can check that later versions keep the same snapshot.
  const SharedAnalysis first = form->Analysis();
  std::vector<SharedAnalysis> seen;
  // Collects every new version the window announces.
  form->Analysed.connect([&](const SharedAnalysis& page) { seen.push_back(page); });
  ClearCalls();

  struct Step {
    const char* what;
    std::vector<LoadedPicture> record;  // the engine's record after the step
    bool newVersion;
    int galleryRefreshes;
    std::size_t entries;
  };
  // Step one: a.png is named by the page, so only its facts change and the gallery is not
  // refreshed. Step two: the same record gives no version. Step three: late.png, which no element
  // names, adds an entry and refreshes the gallery.
  const std::vector<Step> steps{
      {"the page's own picture arrives: its facts, no new gallery entry",
       {loaded("http://h.example/a.png", 40)},
       true,
       0,
       1},
      {"nothing new", {loaded("http://h.example/a.png", 40)}, false, 0, 1},
      {"a picture no element names",
       {loaded("http://h.example/a.png", 40), loaded("http://h.example/late.png", 80)},
       true,
       1,
       2},
  };
  for (const Step& step : steps) {
    const std::size_t before = seen.size();
    pane(0).loadedPictures = step.record;
    pane(0).PicturesLoaded.emit();
    // Two reports within one interval must produce at most one update.
    pane(0).PicturesLoaded.emit();  // many reports, one update
    // Waits past the interval, with a margin, so the pending update has fired.
    testing::Settle(LatePictures::kIntervalMs + 300);
    EXPECT_EQ(seen.size() - before, step.newVersion ? 1u : 0u) << step.what;
    EXPECT_EQ(Count(2, "Refresh"), step.galleryRefreshes) << step.what;
    // Every version stays the same page, so the snapshot is shared with the first analysis.
    EXPECT_EQ(form->Analysis()->snapshot, first->snapshot) << step.what;
    EXPECT_EQ(form->imagesTool().Entries().size(), step.entries) << step.what;
    ClearCalls();
  }
  // Entry 0 took its width, 40, from the engine's record.
  EXPECT_EQ(form->imagesTool().Entries()[0].picture.width, 40);
  EXPECT_NE(ReadFile(work / "imagepage.html").find("late.png"), std::string::npos);

  // A new load: what the old page's record reported no longer joins anything.
  pane(0).DownloadBegin.emit();
  // The preceding DownloadBegin has ended the old page, so a picture reported afterwards must not
  // join it.
  pane(0).loadedPictures.push_back(loaded("http://h.example/gone.png", 5));
  pane(0).PicturesLoaded.emit();
  const std::size_t before = seen.size();
  testing::Settle(LatePictures::kIntervalMs + 300);
  // No new version after waiting past the interval.
  EXPECT_EQ(seen.size(), before);
}

TEST_F(Form1Test, CaptionAndAddressFollowPaneZerosTitlesOnly) {
  Load();
  // A title from pane 1 leaves the caption unchanged.
  pane(1).FinishLoad({"file:///tmp/source.htm", "Source", "", ""});
  EXPECT_EQ(form->get_title(), "Form1");
  pane(0).FinishLoad({"https://h.example/x", "Harbour photos", "", ""});
  // The caption is the product name, " by ", the company name, " - ", and then pane 0's title.
  EXPECT_EQ(form->get_title(), strProductName + " by " + strCompanyName + " - Harbour photos");
  EXPECT_EQ(form->txtUrl.get_text(), "https://h.example/x");
  pane(2).FinishLoad({"file:///tmp/imagepage.html", "Gallery", "", ""});
  // The gallery's title from pane 2 is ignored as well.
  EXPECT_EQ(form->get_title(), strProductName + " by " + strCompanyName + " - Harbour photos");
}

TEST_F(Form1Test, StatusTextOfEveryPaneGoesToPanelOne) {
  Load();
  for (int i = 0; i < 3; ++i) {
    const std::string text = "status of pane " + std::to_string(i);
    // The status text of each pane lands in panel 1, and panel 2 stays empty.
    pane(i).StatusTextChange.emit(text);
    EXPECT_EQ(form->sb1.PanelText(1), text);
    EXPECT_EQ(form->sb1.PanelText(2), "");
  }
}

TEST_F(Form1Test, FileOpenLoadsTheChosenFileAndCancelOpensNothing) {
  Load();
  form->SelectTab(2);
  // The script is Cancel, then a file, then Cancel, consumed once per menu click.
  fileDialog->answers = {std::nullopt, std::string("/tmp/saved page.html"), std::nullopt};
  ClearCalls();
  form->mnuFileItem_Click(0);
  EXPECT_TRUE(pane(0).calls.empty()) << "a first cancel opens nothing";
  form->mnuFileItem_Click(0);
  // Navigate2 receives the path as chosen, space included.
  EXPECT_EQ(pane(0).calls, std::vector<std::string>{"Navigate2 /tmp/saved page.html"});
  // Opening a file switches no tab, so pane 2 stays the visible one.
  EXPECT_EQ(Visible(), (std::vector<bool>{false, false, true})) << "no tab is selected";
  form->mnuFileItem_Click(0);
  EXPECT_EQ(pane(0).calls.size(), 1u) << "cancel opens nothing";
  // After the last Cancel the dialog still holds the earlier name.
  EXPECT_EQ(form->fileDialog().FileName, "/tmp/saved page.html") << "and keeps the name";
  // The count includes both cancelled shows.
  EXPECT_EQ(fileDialog->shown, 3);
}

TEST_F(Form1Test, MenuItemsRunTheirCommands) {
  Load();
  seams.calls.clear();
  // View items 0 to 2 select their tabs, and item 3 opens the website while tab 0 stays selected.
  // Tools item 2 and Save Images with no page call no seam.
  const struct {
    void (Form1::*handler)(int);
    int index;
    std::vector<std::string> seamCalls;
    int visibleTab;  // -1: not checked
  } items[] = {
      {&Form1::mnuViewItem_Click, 1, {}, 1},
      {&Form1::mnuViewItem_Click, 2, {}, 2},
      {&Form1::mnuViewItem_Click, 0, {}, 0},
      {&Form1::mnuViewItem_Click, 3, {"ShowWebsite"}, 0},
      {&Form1::mnuToolsItem_Click, 0, {"AddToIETools"}, -1},
      {&Form1::mnuToolsItem_Click, 1, {"RemoveFromIETools"}, -1},
      {&Form1::mnuToolsItem_Click, 2, {}, -1},
      {&Form1::mnuHelpItem_Click, 0, {"ShowHelp"}, -1},
      {&Form1::mnuAboutItem_Click, 0, {"ShowAbout"}, -1},
      {&Form1::mnuFileItem_Click, 2, {}, -1},
  };
  for (const auto& item : items) {
    seams.calls.clear();
    (form.get()->*item.handler)(item.index);
    EXPECT_EQ(seams.calls, item.seamCalls) << "item " << item.index;
    if (item.visibleTab >= 0) {
      EXPECT_EQ(form->TabStrip1.get_current_page(), item.visibleTab);
      EXPECT_TRUE(pane(item.visibleTab).Visible());
    }
  }

  ClearCalls();
  // Stop reaches every pane, once each.
  form->mnuGoItem_Click(2);  // Stop
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pane(i).calls, std::vector<std::string>{"Stop"});
  form->txtUrl.set_text("http://h.example/a/b.html");
  form->mnuGoItem_Click(4);  // Back a Directory
  EXPECT_EQ(pane(0).navigations.back(), "http://h.example/a/");
  form->mnuGoItem_Click(3);  // Refresh
  EXPECT_EQ(Count(0, "Refresh"), 1);
}

TEST_F(Form1Test, ExitUnloadsTheWindowsStopsThePanesAndHandsTheEndOver) {
  Load();
  // The window is shown first, so that hiding it on Exit can be seen.
  form->show();
  seams.calls.clear();
  form->mnuFileItem_Click(1);
  // Help, then the splash, then the closing hand-over, in that order; each pane is also stopped
  // once.
  EXPECT_EQ(seams.calls,
            (std::vector<std::string>{"UnloadHelp", "UnloadSplash", "MainWindowClosed"}));
  EXPECT_FALSE(form->get_visible());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Count(i, "Stop"), 1);
}

// Each Tools command is spent once given and the other one offered, whatever came of it; what
// could not be done is said in the status bar.
TEST_F(Form1Test, ToolsItemsSwitchAndSayWhatFailed) {
  Load();
  auto& items = form->mnuToolsItem;
  // Both Tools items start enabled.
  EXPECT_TRUE(items[0].get_sensitive());
  EXPECT_TRUE(items[1].get_sensitive());
  const struct {
    int item;
    bool done;
    bool addEnabled;
    std::string status;
  } steps[] = {
      {0, true, false, ""},
      {1, true, true, ""},
      {1, false, true, "Could not remove " + strProductName + " from the Tools menu"},
      {0, false, false, "Could not add " + strProductName + " to the Tools menu"},
  };
  for (const auto& step : steps) {
    // Panel 1 is cleared so each step sees only its own message.
    form->sb1.SetPanelText(1, "");
    seams.toolsDone = step.done;
    form->mnuToolsItem_Click(step.item);
    EXPECT_EQ(items[0].get_sensitive(), step.addEnabled) << step.item << " " << step.done;
    EXPECT_EQ(items[1].get_sensitive(), !step.addEnabled) << step.item << " " << step.done;
    EXPECT_EQ(form->sb1.PanelText(1), step.status);
  }
}

TEST_F(Form1Test, KeyboardShortcuts) {
  Load();
  form->txtUrl.set_text("http://h.example/a/b.html");
  const struct {
    guint key;
    guint modifiers;
    std::string paneZeroCall;  // "" when the shortcut does not reach pane 0
    int tab;                   // -1: not checked
  } keys[] = {
      {GDK_KEY_F5, 0, "Refresh", 0},
      {GDK_KEY_r, GDK_CONTROL_MASK, "Refresh", 0},
      {GDK_KEY_Left, GDK_MOD1_MASK, "GoBack", -1},
      {GDK_KEY_Right, GDK_MOD1_MASK, "GoForward", -1},
      {GDK_KEY_Escape, 0, "Stop", -1},
      {GDK_KEY_Up, GDK_MOD1_MASK, "Navigate http://h.example/a/", 0},
      {GDK_KEY_2, GDK_CONTROL_MASK, "", 1},
      {GDK_KEY_3, GDK_CONTROL_MASK, "", 2},
      {GDK_KEY_1, GDK_CONTROL_MASK, "", 0},
  };
  for (const auto& k : keys) {
    // Every key starts from tab 0, so the tab checks show where the key led.
    form->SelectTab(0);
    ClearCalls();
    EXPECT_TRUE(form->HandleShortcut(k.key, k.modifiers)) << k.key;
    // Searched for rather than compared, because a command may stop the pane before its own call.
    if (!k.paneZeroCall.empty()) {
      EXPECT_NE(std::find(pane(0).calls.begin(), pane(0).calls.end(), k.paneZeroCall),
                pane(0).calls.end())
          << k.key << ": " << k.paneZeroCall;
    }
    if (k.tab >= 0) {
      EXPECT_EQ(form->TabStrip1.get_current_page(), k.tab) << k.key;
    }
  }
  // Ctrl+O runs File > Open with this scripted answer.
  fileDialog->answers = {std::string("/tmp/x.html")};
  EXPECT_TRUE(form->HandleShortcut(GDK_KEY_o, GDK_CONTROL_MASK));
  EXPECT_EQ(pane(0).navigations.back(), "/tmp/x.html");
  // Unbound keys are not taken, and F5 with Shift is not taken either.
  EXPECT_FALSE(form->HandleShortcut(GDK_KEY_a, 0));
  EXPECT_FALSE(form->HandleShortcut(GDK_KEY_F5, GDK_SHIFT_MASK));
}

// The widgets take the layout's places and sizes, in the screen's pixels.
TEST_F(Form1Test, ResizingLaysTheControlsOut) {
  Load();
  // Two window sizes in the layout's units; Pixels converts those units into the screen's pixels
  // for the comparisons.
  for (const auto& [W, H] : {std::pair{12255.0f, 11900.0f}, {9000.0f, 7000.0f}}) {
    const MainWindowLayout layout = ArrangeControls(W, H);
    form->ApplyLayout(layout);
    EXPECT_EQ(form->sb1.PanelWidth(1), form->Pixels(layout.panel1Width));
    EXPECT_EQ(form->sb1.PanelWidth(2), form->Pixels(layout.panel2Width));
    // Pane 1 stands for the pane area; the address box, Go and the tab strip follow.
    for (const auto& [widget, place] :
         {std::pair<Gtk::Widget*, TwipRect>{&pane(1).Widget(), layout.pane},
          {&form->txtUrl, layout.address},
          {&form->cmdGo, layout.go},
          {&form->TabStrip1, layout.tabStrip}}) {
      int width = 0;
      int height = 0;
      widget->get_size_request(width, height);
      EXPECT_EQ(width, form->Pixels(place.width)) << W << " x " << H;
      EXPECT_EQ(height, form->Pixels(place.height)) << W << " x " << H;
    }
  }

  // The Images tab's toolbar takes the top of the pane area while that tab shows; the panes get
  // the rest, and all of it again with another tab.
  const MainWindowLayout layout = ArrangeControls(12255, 11900);
  // Laid out before the Images tab shows, so the toolbar takes its share of that layout.
  form->ApplyLayout(layout);
  form->SelectTab(2);
  ASSERT_TRUE(form->imagesTool().toolbar.get_visible());
  int barWidth = 0;
  int barHeight = 0;
  form->imagesTool().toolbar.get_size_request(barWidth, barHeight);
  EXPECT_GT(barHeight, 0);
  EXPECT_EQ(barWidth, form->Pixels(layout.pane.width));
  int width = 0;
  int height = 0;
  pane(2).Widget().get_size_request(width, height);
  // Pane 2 loses the toolbar's height: the pane height minus barHeight.
  EXPECT_EQ(height, form->Pixels(layout.pane.height) - barHeight);
  form->SelectTab(0);
  EXPECT_FALSE(form->imagesTool().toolbar.get_visible());
  pane(2).Widget().get_size_request(width, height);
  // With another tab showing, pane 2 gets the full height again.
  EXPECT_EQ(height, form->Pixels(layout.pane.height));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The Source Code tab opens with the choices kept in the settings, and keeps each new one.
TEST_F(Form1Test, TheSourceChoicesAreKeptInTheSettings) {
  // Seeded before Make, so Load opens the Source Code tab with both choices on.
  seams.settings = {{"sourceServed", "1"}, {"sourceColours", "1"}};
  Make();
  Load();
  EXPECT_TRUE(form->sourceTool.optServed.get_active());
  EXPECT_TRUE(form->sourceTool.chkColours.get_active());
  FakeBrowserControl::Shown page{"http://h.example/p.html", "P", "<body><p>late</p></body>", ""};
  // The served text differs from the page as shown: it has the add() script, while the shown page
  // has the "late" paragraph.
  page.served = "<!DOCTYPE html><body><script>add()</script></body>";
  pane(0).FinishLoad(page);
  // With the served choice on, pane 1 shows served.htm, which holds the served text and not the
  // shown text.
  EXPECT_EQ(pane(1).navigations.back(), (work / "served.htm").string());
  const std::string served = ReadFile(work / "served.htm");
  EXPECT_NE(served.find("add()"), std::string::npos);
  EXPECT_EQ(served.find("late"), std::string::npos);

  // Ctrl+U: as shown, still coloured, so not source.htm; the choice is kept.
  EXPECT_TRUE(form->HandleShortcut(GDK_KEY_u, GDK_CONTROL_MASK));
  // Ctrl+U switches to the page as shown; colours are still on, so the file is shown.htm and not
  // source.htm, and sourceServed is saved as "0".
  EXPECT_EQ(pane(1).navigations.back(), (work / "shown.htm").string());
  EXPECT_NE(ReadFile(work / "shown.htm").find("late"), std::string::npos);
  EXPECT_EQ(seams.settings["sourceServed"], "0");
  EXPECT_EQ(seams.settings["sourceColours"], "1");

  // Colours off: the default view, today's source.htm.
  form->sourceTool.chkColours.set_active(false);
  // With colours off and the page as shown, pane 1 goes back to source.htm, and the choice is
  // saved.
  EXPECT_EQ(pane(1).navigations.back(), (work / "source.htm").string());
  EXPECT_EQ(seams.settings["sourceColours"], "0");
}

// Every file chooser is the window's one helper: a pane that asks where to save is answered once
// the engine's event is over, with the title of its chooser; Save Source As asks the same helper.
TEST_F(Form1Test, EveryFileChooserIsTheWindows) {
  Load();
  fileDialog->fileAnswer = work / "chosen.png";
  for (int i = 0; i < 3; ++i) {
    std::vector<std::optional<std::filesystem::path>> answered;
    // The pane asks with a proposed path and a callback that receives the chosen file.
    pane(i).SaveFileWanted.emit(
        "/home/u/Downloads/photo.png",
        [&](const std::optional<std::filesystem::path>& file) { answered.push_back(file); });
    // The answer is deferred until the main loop runs, so nothing arrives inside the event itself.
    EXPECT_TRUE(answered.empty()) << "not inside the pane's event";
    while (Gtk::Main::events_pending()) Gtk::Main::iteration();
    // Once pending events are processed, the callback receives fileAnswer, with the title "Save
    // As".
    EXPECT_EQ(answered, std::vector<std::optional<std::filesystem::path>>{work / "chosen.png"});
    EXPECT_EQ(fileDialog->asked.back(), "Save As: /home/u/Downloads/photo.png");
  }
  // A window closed before it could ask answers nothing.
  bool answered = false;
  // Asked just before the window is destroyed, so the deferred answer never runs.
  pane(0).SaveFileWanted.emit("/tmp/x.png", [&](const auto&) { answered = true; });
  form.reset();
  while (Gtk::Main::events_pending()) Gtk::Main::iteration();
  EXPECT_FALSE(answered);

  // form is null after reset, so the window is rebuilt for the Save Source As checks.
  Make();
  Load();
  pane(0).FinishLoad({"http://h.example/dir/p.html", "P", "<body><p>shown</p></body>", ""});
  fileDialog->fileAnswer = work / "saved.html";
  form->sourceTool.SaveSource();
  // Save Source As proposes "source.html" through the same helper.
  EXPECT_EQ(fileDialog->asked, std::vector<std::string>{"Save Source As: source.html"});
  // The saved file holds the page's markup exactly as given.
  EXPECT_EQ(ReadFile(work / "saved.html"), "<body><p>shown</p></body>");
  fileDialog->fileAnswer.reset();
  // With fileAnswer reset the chooser cancels: it is asked a second time, and the status keeps the
  // previous "Saved saved.html".
  form->sourceTool.SaveSource();
  EXPECT_EQ(fileDialog->asked.size(), 2u);
  EXPECT_EQ(form->sb1.PanelText(1), "Saved saved.html") << "cancelled: nothing more said";
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// "View Picture" on a picture of the page (pane 0) or of the gallery (pane 2) shows the Images tab
// with that picture in its viewer; an address the page has no picture at shows the grid and says
// so.
TEST_F(Form1Test, ViewPictureFromThePageOrTheGalleryOpensTheViewer) {
  Load();
  pane(0).FinishLoad({"https://h.example/page.html", "P",
                      "<body><img src=\"a.png\"><img src=\"b.png\"></body>", ""});
  // none.png is not on the page, so the grid shows with a message. b.png is entry 1, counting from
  // 0 in page order. a.png asked from the gallery pane is entry 0.
  const struct {
    int pane;
    std::string url;
    bool viewing;
    std::size_t entry;
  } cases[] = {
      {0, "https://h.example/none.png", false, 0},
      {0, "https://h.example/b.png", true, 1},
      {2, "https://h.example/a.png", true, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.url);
    // Each row starts from tab 0, so the switch to tab 2 is the request's own doing.
    form->SelectTab(0);
    pane(row.pane).PictureViewAsked.emit(row.url);
    EXPECT_EQ(form->TabStrip1.get_current_page(), 2);
    EXPECT_EQ(form->imagesTool().Viewing(), row.viewing);
    if (row.viewing) {
      EXPECT_EQ(form->imagesTool().viewer.Entry(), row.entry);
    } else {
      // The message names only the last path segment of the address.
      EXPECT_EQ(form->sb1.PanelText(1), "The Images tab has no picture at none.png");
    }
  }
}

}  // namespace
}  // namespace velmora
