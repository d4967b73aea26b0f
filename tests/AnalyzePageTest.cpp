// One whole analysis: what lands in each work file, the lists, and failures on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "analysis/AnalyzePage.h"
#include "analysis/GalleryPage.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::ReadFile;
using testing::TempFolder;

TEST(AnalyzePage, WritesEveryWorkFileInItsFormat) {
  TempFolder dir;
  const WorkFiles files(dir.path());
  const PageSnapshot page{
      "<body>\r\n<a href=\"big/p.jpg\"><img src=\"small/p.gif\"></a>\r\n<img src=\"/q.png\">\r\n"
      "</body>",
      "https://host/a/page.html", ""};

  const SharedAnalysis result = AnalyzePage(page, files);
  const ListPairs& lists = result->lists;

  EXPECT_TRUE(result->failures.empty());
  EXPECT_EQ(result->sourceView, dir / "source.htm");
  EXPECT_EQ(result->gallery, dir / "imagepage.html");
  EXPECT_EQ(lists.Links[1],
            (std::vector<std::string>{"https://host/a/small/p.gif", "https://host/q.png"}));
  EXPECT_EQ(lists.frmList[1], (std::vector<std::string>{"p.gif", "q.png"}));
  EXPECT_EQ(lists.Links[0], (std::vector<std::string>{"https://host/a/big/p.jpg"}));
  EXPECT_EQ(lists.frmList[0], (std::vector<std::string>{"p.jpg"}));

  // In the source view '<' becomes "&lt;" while '>' stays as it is. Each "\r\n" of the page gives
  // two <BR>, and each found name is wrapped in an anchor to its full address. Like every work
  // file here, the view ends in "\r\n".
  EXPECT_EQ(ReadFile(dir / "source.htm"),
            "&lt;body><BR><BR>&lt;a href=\"big/<a href='https://host/a/big/p.jpg'>p.jpg</a>\">"
            "&lt;img src=\"small/<a href='https://host/a/small/p.gif'>p.gif</a>\">&lt;/a>"
            "<BR><BR>&lt;img src=\"/<a href='https://host/q.png'>q.png</a>\"><BR><BR>"
            "&lt;/body>\r\n");
  // The gallery is built from pair 1 alone, so the linked big/p.jpg is not in it. Each picture is
  // written as a linked image, its address, and three <BR>.
  EXPECT_EQ(ReadFile(dir / "imagepage.html"),
            "<a href='https://host/a/small/p.gif'><img src='https://host/a/small/p.gif'></a><BR>"
            "https://host/a/small/p.gif<BR><BR><BR>"
            "<a href='https://host/q.png'><img src='https://host/q.png'></a><BR>"
            "https://host/q.png<BR><BR><BR>\r\n");
  // With nothing to report, the scratch files still exist and hold only the closing line break.
  for (const char* scratch :
       {"checkImages.txt", "checkImagesClean.txt", "browser.txt", "images.htm"}) {
    EXPECT_EQ(ReadFile(dir / scratch), "\r\n") << scratch;
  }
}

// Even an empty page gets both views written, each holding only the closing "\r\n".
TEST(AnalyzePage, AnEmptyPageGivesEmptyViews) {
  TempFolder dir;
  const SharedAnalysis result =
      AnalyzePage(PageSnapshot{"", "about:blank", ""}, WorkFiles(dir.path()));
  EXPECT_TRUE(result->failures.empty());
  EXPECT_TRUE(result->lists.Links[1].empty());
  EXPECT_TRUE(result->entries.empty());
  EXPECT_EQ(ReadFile(dir / "source.htm"), "\r\n");
  EXPECT_EQ(ReadFile(dir / "imagepage.html"), "\r\n");
}

// A lone "\n" gives one <BR>, while "\r\n" gives two, as in the first test.
TEST(AnalyzePage, LineBreaksInTheViewFollowThePage) {
  TempFolder dir;
  AnalyzePage(PageSnapshot{"a\nb\r\nc", "http://h/", ""}, WorkFiles(dir.path()));
  EXPECT_EQ(ReadFile(dir / "source.htm"), "a<BR>b<BR><BR>c\r\n");
}

TEST(AnalyzePage, TheDocumentBaseUrlWinsOverTheLocation) {
  TempFolder dir;
  const SharedAnalysis result = AnalyzePage(
      PageSnapshot{"<img src=\"x.gif\">", "http://h/a/p.html", "https://cdn.example/b/"},
      WorkFiles(dir.path()));
  EXPECT_EQ(result->lists.Links[1], (std::vector<std::string>{"https://cdn.example/b/x.gif"}));
}

// The literal is 7 bytes long, so the NUL is part of the page. The byte 0xE9 that starts no valid
// UTF-8 sequence and the NUL each become U+FFFD (EF BF BD) in the view.
TEST(AnalyzePage, TextThatIsNotUtf8IsShownWithReplacementCharacters) {
  TempFolder dir;
  AnalyzePage(PageSnapshot{std::string("caf\xE9 \0!", 7), "http://h/", ""}, WorkFiles(dir.path()));
  EXPECT_EQ(ReadFile(dir / "source.htm"), "caf\xEF\xBF\xBD \xEF\xBF\xBD!\r\n");
}

// The view paths are filled in even though nothing could be written there.
TEST(AnalyzePage, AFolderThatCannotBeWrittenIsReportedAndTheViewsAreStillNamed) {
  TempFolder dir;
  const WorkFiles files(dir / "missing");
  const SharedAnalysis result =
      AnalyzePage(PageSnapshot{"<img src=x.gif>", "http://h/", ""}, files);
  EXPECT_EQ(result->sourceView, dir / "missing" / "source.htm");
  EXPECT_EQ(result->gallery, dir / "missing" / "imagepage.html");
  EXPECT_EQ(result->failures.size(), 6u);  // page, two scratch writes, gallery, view, reset
  EXPECT_EQ(result->lists.frmList[1], (std::vector<std::string>{"x.gif"}))
      << "the scan does not depend on the scratch files";
}

// Exactly one failure is reported, and it names the gallery path. The source view and the scratch
// files are still written after it.
TEST(AnalyzePage, AFailedGalleryWriteIsReportedAndTheAnalysisGoesOn) {
  TempFolder dir;
  const WorkFiles files(dir.path());
  // A folder in the gallery's place cannot be replaced by a file.
  std::filesystem::create_directories(dir / "imagepage.html" / "x");
  const SharedAnalysis result =
      AnalyzePage(PageSnapshot{"<img src=two.gif>", "http://h/", ""}, files);
  ASSERT_EQ(result->failures.size(), 1u);
  EXPECT_EQ(result->failures[0].path, dir / "imagepage.html");
  EXPECT_NE(ReadFile(dir / "source.htm").find("two.gif"), std::string::npos)
      << "the analysis goes on after the failed step";
  EXPECT_EQ(ReadFile(dir / "checkImages.txt"), "\r\n");
}

// Twelve thumbnails each link to a full picture. The entries list the full pictures in page order,
// and the unlinked logo.png comes last as itself. thumbnailLinks holds one pair per thumbnail, so
// 12.
TEST(AnalyzePage, ThumbnailsThatLinkToTheirPicturesAreEntriesOfTheFullPictures) {
  TempFolder dir;
  std::string body;
  for (int i = 1; i <= 12; ++i) {
    const std::string n = std::to_string(i);
    body += "<a href=\"full/" + n + ".jpg\"><img src=\"thumbs/" + n + ".jpg\"></a>\n";
  }
  body += "<img src=\"logo.png\">";
  const SharedAnalysis page =
      AnalyzePage(PageSnapshot{body, "http://h/gallery/", ""}, WorkFiles(dir.path()));
  std::vector<std::string> shown;
  for (const PictureEntry& entry : page->entries) shown.push_back(entry.picture.url);
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i)
    expected.push_back("http://h/gallery/full/" + std::to_string(i) + ".jpg");
  expected.push_back("http://h/gallery/logo.png");
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(page->thumbnailLinks.size(), 12u);
}

// Makes a square test picture. Its hash is 64 copies of one letter picked by width % 26: widths
// 10, 20, 40 and 50 give 'k', 'u', 'o' and 'y', so every picture in the cases below has a distinct
// hash.
LoadedPicture Loaded(std::string url, int width, std::uint64_t bytes) {
  LoadedPicture picture;
  picture.url = std::move(url);
  picture.mimeType = "image/png";
  picture.width = width;
  picture.height = width;
  picture.bytes = bytes;
  picture.contentHash = std::string(64, static_cast<char>('a' + width % 26));
  return picture;
}

TEST(AnalyzePage, PicturesThatArriveLaterMakeANewVersionFromTheNewPicturesAlone) {
  struct Case {
    const char* name;
    std::vector<LoadedPicture> arrived;  // after the one the analysis took in
    bool newVersion;
    bool galleryWritten;
    std::size_t entries;
  };
  const std::vector<Case> cases{
      {"nothing new", {}, false, false, 2},
      {"a picture the page shows by an image tag",
       {Loaded("http://h/a.png", 20, 300)},
       true,
       false,
       2},
      {"a picture no element names", {Loaded("http://h/late.png", 40, 900)}, true, true, 3},
      {"two at once",
       {Loaded("http://h/late.png", 40, 900), Loaded("http://h/z.png", 50, 99)},
       true,
       true,
       4},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const WorkFiles files(dir.path());
    PageSnapshot read{"<img src=a.png><img src=b.png>", "http://h/", ""};
    read.loadedPictures = {Loaded("http://h/b.png", 10, 100)};
    const SharedAnalysis first = AnalyzePage(read, files, "Title");
    std::vector<LoadedPicture> record = first->snapshot->loadedPictures;
    record.insert(record.end(), c.arrived.begin(), c.arrived.end());
    // The gallery is removed here so that its existence afterwards shows whether WithLatePictures
    // wrote it.
    std::filesystem::remove(dir / "imagepage.html");

    const SharedAnalysis next = WithLatePictures(first, record, files);

    // The versions are compared as shared pointers: with nothing new, the very same object comes
    // back.
    EXPECT_EQ(next != first, c.newVersion) << c.name;
    EXPECT_EQ(std::filesystem::exists(dir / "imagepage.html"), c.galleryWritten) << c.name;
    EXPECT_EQ(next->entries.size(), c.entries) << c.name;
    EXPECT_EQ(next->snapshot, first->snapshot) << c.name << ": the read is shared, not copied";
    EXPECT_EQ(next->loadedCount, record.size()) << c.name;
    EXPECT_EQ(next->title, "Title") << c.name;
    EXPECT_EQ(first->loadedCount, 1u) << c.name << ": the first version stays as it was";
    EXPECT_EQ(first->entries.size(), 2u) << c.name;
    if (c.galleryWritten) {
      EXPECT_EQ(
          ReadFile(dir / "imagepage.html"),
          BuildGalleryPage(next->lists.Links[1], next->lists.frmList[1], next->census) + "\r\n")
          << c.name;
    }
    // Taking in the same record again changes nothing.
    EXPECT_EQ(WithLatePictures(next, record, files), next) << c.name;
  }
}

}  // namespace
}  // namespace velmora
