// velmora-analyze end to end: usage, errors, and a realistic saved page through the whole
// analysis, checked against the images the page shows.
#include <glib.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/GalleryPage.h"
#include "support/AnalyzeRun.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::Analyze;
using testing::CliRun;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Reads a fixture by name from the test data folder.
std::string Data(const std::string& name) {
  return ReadFile(std::string(VELMORA_TEST_DATA) + "/" + name);
}

// Blank lines and lines starting with '#' are skipped, so expectation files can carry comments.
// getline drops the '\n' but would keep a '\r'.
std::vector<std::string> ExpectedLines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(Data(name));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// The image sources of a gallery page, with "&amp;" read back as "&".
std::vector<std::string> GallerySources(const std::string& gallery) {
  std::vector<std::string> sources;
  const std::string open = "<img src='";
  // Each search starts one past the last match, so overlapping tags are still found in order.
  for (std::size_t at = gallery.find(open); at != std::string::npos;
       at = gallery.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    // Only single-quoted src values are recognised. If no closing quote exists, find returns npos
    // and substr clamps the length, taking the rest of the text.
    std::string src = gallery.substr(start, gallery.find('\'', start) - start);
    // Only "&amp;" is decoded, and by one level only. Example: "&amp;amp;" becomes "&amp;" at
    // position 0, and the next search from 1 finds nothing.
    for (std::size_t amp = src.find("&amp;"); amp != std::string::npos;
         amp = src.find("&amp;", amp + 1)) {
      src.replace(amp, 5, "&");
    }
    sources.push_back(src);
  }
  return sources;
}

// Status 2 marks a misused command line; status 1 marks a page or folder that cannot be read or
// written. Each case also names the offending part in stderr.
TEST(VelmoraAnalyze, UsageAndErrors) {
  TempFolder dir;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string inStderr;
  } cases[] = {
      {{}, 2, "no page given"},
      {{"--bogus", "x"}, 2, "--bogus"},
      {{"--url"}, 2, "--url"},
      {{"a.html", "b.html"}, 2, "one page"},
      {{"--min-size", "-3", "a.html"}, 2, "--min-size takes a number of pixels"},
      {{"--min-width", "wide", "a.html"}, 2, "--min-width"},
      {{"--type", "png,tiff", "a.html"}, 2, "'tiff'"},
      {{"--sort", "size", "a.html"}, 2, "--sort takes page, area, bytes, type or taken"},
      {{"--save", dir.path().string(), "--name", "{nmae}", "a.html"}, 2, "{nmae}"},
      {{"--name", "{n}", "a.html"}, 2, "--name goes with --save"},
      {{"--again", "a.html"}, 2, "--again goes with --save"},
      {{"--index", "list.csv", "a.html"}, 2, "--index goes with --save"},
      {{"--save", dir.path().string(), "--index", "list.txt", "a.html"},
       2,
       "FILE.csv or FILE.json"},
      {{"--save", dir.path().string(), "--index", "csv", "a.html"}, 2, "FILE.csv or FILE.json"},
      {{"--out", dir.path().string(), (dir / "missing.html").string()},
       1,
       (dir / "missing.html").string()},
      {{"--out", dir.path().string(), dir.path().string()}, 1, dir.path().string()},
  };
  for (const auto& c : cases) {
    // With no setup function or data folder, Analyze only runs the command and collects its status
    // and both streams.
    const CliRun run = Analyze(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.inStderr), std::string::npos) << run.err;
  }
  // --help succeeds, and its text goes to stdout rather than stderr.
  const CliRun help = Analyze({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* said : {"Usage:", "velmora-analyze", "--min-size", "--save", "{name}"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said;
  }
}

TEST(VelmoraAnalyze, AFolderThatCannotBeCreatedIsAnIoError) {
  TempFolder dir;
  WriteFile(dir / "page.html", "<img src=x.gif>");
  // A plain file where a folder is needed makes creating "blocker/out" fail.
  WriteFile(dir / "blocker", "a file");
  const CliRun run =
      Analyze({"--out", (dir / "blocker" / "out").string(), (dir / "page.html").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((dir / "blocker" / "out").string()), std::string::npos) << run.err;
}

TEST(VelmoraAnalyze, AModernPageGivesEveryImageItsAbsoluteUrl) {
  const std::string page = Data("modern-page.html");
  // The CRLF variant puts '\r' before each '\n', so the analysis must give the same results for
  // both line endings.
  std::string crlf;
  for (char c : page) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::vector<std::string> expected = ExpectedLines("modern-page.expected");
  for (const std::string& variant : {page, crlf}) {
    TempFolder dir;
    WriteFile(dir / "page.html", variant);
    const CliRun run = Analyze({"--url", "https://www.example.org/blog/week-on-the-coast.html",
                                "--out", (dir / "out").string(), (dir / "page.html").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The reported image count must equal the number of lines in the expectation file.
    EXPECT_NE(
        run.out.find(std::to_string(expected.size()) + " images found, 4 linked images found"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find((dir / "out" / "source.htm").string()), std::string::npos);
    EXPECT_NE(run.out.find((dir / "out" / "imagepage.html").string()), std::string::npos);
    // The image tags' entries, then the one picture only the census sees (a lazy image).
    const std::string gallery = ReadFile(dir / "out" / "imagepage.html");
    // The heading splits the gallery: image-tag entries come before it, and pictures found only by
    // the census come after.
    const std::size_t heading = gallery.find(kFurtherImagesHeading);
    ASSERT_NE(heading, std::string::npos);
    EXPECT_EQ(GallerySources(gallery.substr(0, heading)), expected);
    EXPECT_EQ(GallerySources(gallery.substr(heading)),
              std::vector<std::string>{"https://static.example.org/site/photos/lazy/dunes.jpg"});

    const std::string view = ReadFile(dir / "out" / "source.htm");
    // For a file name linked in both pairs, pair 0's link is used.
    EXPECT_NE(view.find("<a href='https://static.example.org/site/photos/full/lighthouse.jpg'>"
                        "lighthouse.jpg</a>"),
              std::string::npos)
        << "pair 0's link wins for a name in both pairs";
    // The source view must contain no script element.
    EXPECT_EQ(view.find("<script"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "out" / "checkImages.txt"), "\r\n");
  }
}

TEST(VelmoraAnalyze, StandardInputAndTheFileAddressAsDefaultBase) {
  TempFolder dir;
  WriteFile(dir / "saved.html", "<body><img src=\"pics/a.gif\"></body>");
  CliRun run = Analyze({"--out", (dir / "out").string(), (dir / "saved.html").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(GallerySources(ReadFile(dir / "out" / "imagepage.html")),
            std::vector<std::string>{"file://" + (dir / "pics" / "a.gif").string()});

  // "-" reads the page from standard input, given as Analyze's second argument. The base ends in
  // '/', so b.gif resolves inside /x/.
  run = Analyze({"--url", "http://h.example/x/", "--out", (dir / "in").string(), "-"},
                "<img src=\"b.gif\">");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(GallerySources(ReadFile(dir / "in" / "imagepage.html")),
            std::vector<std::string>{"http://h.example/x/b.gif"});
}

// The strings of member `member` of each object of a JSON array.
std::vector<std::string> Column(JsonArray* array, const char* member) {
  std::vector<std::string> out;
  // A null array gives an empty list, because the loop condition checks the pointer before each
  // length call.
  for (guint i = 0; array && i < json_array_get_length(array); ++i) {
    out.push_back(json_object_get_string_member(json_array_get_object_element(array, i), member));
  }
  return out;
}

TEST(VelmoraAnalyze, TheCensusAddsEveryFurtherPictureOnceAndJsonSaysTheSame) {
  TempFolder dir;
  const CliRun run =
      Analyze({"--url", "https://news.example.com/world/today.html", "--json", "--out",
               (dir / "out").string(), std::string(VELMORA_TEST_DATA) + "/census-news.html"});
  ASSERT_EQ(run.status, 0) << run.err;
  JsonParser* parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  JsonObject* root = json_node_get_object(json_parser_get_root(parser));
  EXPECT_STREQ(json_object_get_string_member(root, "url"),
               "https://news.example.com/world/today.html");
  JsonArray* census = json_object_get_array_member(root, "census");
  // shownImages lists the pair's entries, which the gallery part before the heading must match
  // exactly.
  const std::vector<std::string> shown =
      Column(json_object_get_array_member(root, "shownImages"), "url");

  // Every picture of the page once, in page order, with its kind; what a script writes into a
  // string and what a comment holds are no pictures.
  const std::string site = "https://news.example.com/";
  const std::string here = site + "world/";
  const std::vector<std::string> expected = {
      "img " + site + "img/logo.svg",
      "background " + site + "img/hero-2400.jpg",
      "lazy " + here + "photos/storm-1.jpg",
      "lazy " + here + "photos/storm-2-1440.jpg",
      "picture " + here + "photos/boats-1600.jpg",
      "picture " + here + "photos/gulls@2x.jpg",
      "srcset " + here + "photos/crowd@2x.jpg",
      "img " + here + "photos/2025/map.png",
      "img " + here + "photos/2026/map.png",
      "poster " + here + "media/briefing-poster.jpg",
      "input " + site + "img/search.png",
      "svg " + site + "img/chart.png",
      "lazy " + site + "img/promo.jpg",
  };
  std::vector<std::string> kindsAndUrls;
  const std::vector<std::string> kinds = Column(census, "kind");
  const std::vector<std::string> urls = Column(census, "url");
  // Both columns come from the same census array, so index i pairs each kind with its URL.
  for (std::size_t i = 0; i < urls.size(); ++i) kindsAndUrls.push_back(kinds[i] + " " + urls[i]);
  EXPECT_EQ(kindsAndUrls, expected);
  // Index 3 is storm-2-1440.jpg, whose width the census takes as 1440.
  EXPECT_EQ(json_object_get_int_member(json_array_get_object_element(census, 3), "width"), 1440);

  // The gallery: the image pair's entries exactly as the JSON lists them, then each picture the
  // pair does not show (by any of its URLs), once.
  const std::string gallery = ReadFile(dir / "out" / "imagepage.html");
  const std::size_t heading = gallery.find(kFurtherImagesHeading);
  ASSERT_NE(heading, std::string::npos);
  EXPECT_EQ(GallerySources(gallery.substr(0, heading)), shown);
  // Of the 13 census pictures, the 8 the pair does not show follow the heading, in census order.
  EXPECT_EQ(GallerySources(gallery.substr(heading)),
            (std::vector<std::string>{site + "img/hero-2400.jpg", here + "photos/storm-2-1440.jpg",
                                      here + "photos/gulls@2x.jpg", here + "photos/2026/map.png",
                                      here + "media/briefing-poster.jpg", site + "img/search.png",
                                      site + "img/chart.png", site + "img/promo.jpg"}));
  // A further entry's text carries its kind and width.
  EXPECT_NE(gallery.find(here + "photos/storm-2-1440.jpg (lazy, 1440 px wide)"), std::string::npos);

  // The source view links the census's names too, and leaves the page's references whole.
  const std::string view = ReadFile(dir / "out" / "source.htm");
  // storm-2-480.jpg has no census entry of its own, yet the source view still links it.
  for (const std::string name : {"storm-2-1440.jpg", "storm-2-480.jpg", "gulls@2x.jpg"}) {
    EXPECT_NE(view.find("<a href='" + here + "photos/" + name + "'>" + name + "</a>"),
              std::string::npos)
        << name;
  }
  // Apostrophes in the page text appear as &#039; in the source view.
  EXPECT_NE(view.find("Rock &#039;n&#039; roll"), std::string::npos);
  g_object_unref(parser);
}

TEST(VelmoraAnalyze, AThousandLazyImagesBehindOnePlaceholder) {
  TempFolder dir;
  std::string page = "<body>";
  // All 1000 images share one data: placeholder as src and differ only in data-src.
  for (int i = 0; i < 1000; ++i) {
    page += "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" data-src=\"p/" +
            std::to_string(i) + ".jpg\">\n";
  }
  WriteFile(dir / "lazy.html", page + "</body>");
  const CliRun run = Analyze({"--url", "http://h.example/", "--out", (dir / "out").string(),
                              (dir / "lazy.html").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The shared placeholder counts as one image, and each data-src counts as a further census
  // picture.
  EXPECT_NE(run.out.find("1 images found, 0 linked images found\n"
                         "1000 further pictures found by the image census"),
            std::string::npos)
      << run.out;
  const std::string gallery = ReadFile(dir / "out" / "imagepage.html");
  const std::vector<std::string> further =
      GallerySources(gallery.substr(gallery.find(kFurtherImagesHeading)));
  ASSERT_EQ(further.size(), 1000u);
  // Relative data-src values resolve against the --url base.
  EXPECT_EQ(further.front(), "http://h.example/p/0.jpg");
  EXPECT_EQ(further.back(), "http://h.example/p/999.jpg");
}

// A saved page with pictures of its own of known sizes and types (files beside it and one data:
// address), a 1 x 1 pixel, and a picture only the engine that loaded the page could give.
class PictureSite {
 public:
  // Builds the site: seven picture files copied beside page.html, and a page with eight images.
  // Those are the files (wide.jpg only as a data: URL), the 1 x 1 pixel, and a remote address.
  // Because ".invalid" names can never resolve, that picture is never loaded.
  PictureSite() {
    std::filesystem::create_directory(dir_ / "site");
    for (const char* name : {"big.png", "wide.jpg", "tall.gif", "icon.png", "mislabelled.jpg",
                             "chart.svg", "pixel.gif"}) {
      WriteFile(dir_ / "site" / name, Picture(name));
    }
    const std::string wide = Picture("wide.jpg");
    // g_base64_encode allocates the encoded text, which is freed once the page has been written.
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(wide.data()), wide.size());
    WriteFile(page(),
              "<html><head><title>Harbour / Pictures</title></head><body>"
              "<img src='big.png'><img src='data:image/jpeg;base64," +
                  std::string(base64) +
                  "'><img src='tall.gif'><img src='icon.png'>"
                  "<img src='mislabelled.jpg'><img src='chart.svg'><img src='pixel.gif'>"
                  "<img src='http://example.invalid/remote.jpg'></body></html>");
    g_free(base64);
  }

  // Reads a test picture's bytes, used both to build the site and as the expected bytes of saved
  // files.
  static std::string Picture(const std::string& name) { return Data("pictures/" + name); }
  std::filesystem::path page() const { return dir_ / "site" / "page.html"; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  // Every run of a site shares one data folder: what one saved, the next knows.
  CliRun Analyze(std::vector<std::string> args) const {
    // --out and the page come last, so the page is always the final argument.
    args.insert(args.end(), {"--out", (dir_ / "work").string(), page().string()});
    // No standard input and no child setup, but the site's own data folder, so what one run saved
    // the next one knows.
    return testing::Analyze(args, "", nullptr, dataHome());
  }
  std::filesystem::path dataHome() const { return dir_ / "data"; }

 private:
  // The temp folder holds the site, the work and data folders, and every save folder the tests
  // name.
  TempFolder dir_;
};

// The files of a folder, by name, with their bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
  // The map orders files by name and holds their exact bytes, so one comparison checks names,
  // count and contents.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

TEST(VelmoraAnalyze, SavesTheChosenPicturesInOrderUnderThePatternsNamesByteForByte) {
  const PictureSite site;
  // Pictures at least 300 px are kept and ordered by area, largest first. {n} is the 1-based rank
  // and {name} the picture's name.
  const std::vector<std::string> args = {"--min-size", "300",       "--sort",
                                         "area",       "--save",    (site / "saved").string(),
                                         "--name",     "{n}-{name}"};
  CliRun run = site.Analyze(args);
  ASSERT_EQ(run.status, 0) << run.err;
  // Of the 8 page pictures, 4 pass the size limit.
  EXPECT_NE(run.out.find("4 of 8 pictures chosen"), std::string::npos) << run.out;
  // 640 x 360, 480 x 400, 300 x 500, 350 x 350 (PNG bytes under a .jpg name); the SVG is 210
  // high, the icon and the pixel are small, the remote picture's size is unknown.
  const std::map<std::string, std::string> first = {
      {"1-image.jpg", PictureSite::Picture("wide.jpg")},
      {"2-big.png", PictureSite::Picture("big.png")},
      {"3-tall.gif", PictureSite::Picture("tall.gif")},
      {"4-mislabelled.png", PictureSite::Picture("mislabelled.jpg")},
  };
  EXPECT_EQ(FolderFiles(site / "saved"), first);

  // The same save again: every picture was saved before, nothing new is written.
  run = site.Analyze(args);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& [name, bytes] : first) {
    EXPECT_NE(run.out.find("already saved: " + (site / "saved" / name).string() + "\n"),
              std::string::npos)
        << run.out;
  }
  EXPECT_NE(
      run.out.find("0 of 4 pictures saved in " + (site / "saved").string() + "; 4 saved before"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(FolderFiles(site / "saved"), first);

  // Asked to save again into the same folder: nothing is replaced, the new files are numbered.
  std::vector<std::string> again = args;
  // With --again, earlier saves are not reported, and each new file gets " (1)" before its
  // extension instead of replacing the old one.
  again.push_back("--again");
  run = site.Analyze(again);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("already saved"), std::string::npos) << run.out;
  std::map<std::string, std::string> both = first;
  both["1-image (1).jpg"] = first.at("1-image.jpg");
  both["2-big (1).png"] = first.at("2-big.png");
  both["3-tall (1).gif"] = first.at("3-tall.gif");
  both["4-mislabelled (1).png"] = first.at("4-mislabelled.png");
  EXPECT_EQ(FolderFiles(site / "saved"), both);
}

TEST(VelmoraAnalyze, ChoicesNarrowAndOrderTheJsonCensus) {
  const PictureSite site;
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> expected;  // file names; "data:" for the data: picture
  } cases[] = {
      {{},
       {"big.png", "data:", "tall.gif", "icon.png", "mislabelled.jpg", "chart.svg", "pixel.gif",
        "remote.jpg"}},
      {{"--min-size", "300", "--min-height", "0"},
       {"big.png", "data:", "tall.gif", "mislabelled.jpg", "chart.svg"}},
      {{"--type", "svg", "--type", "GIF", "--sort", "bytes"},
       {"tall.gif", "chart.svg", "pixel.gif"}},
      {{"--hide-tracking", "--type", "gif"}, {"tall.gif"}},
      // No file of the site says when it was taken or who made it: page order, and none.
      {{"--sort", "taken", "--type", "gif,png"},
       {"big.png", "tall.gif", "icon.png", "mislabelled.jpg", "pixel.gif"}},
      {{"--with-creator"}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const CliRun run = site.Analyze(args);
    ASSERT_EQ(run.status, 0) << run.err;
    JsonParser* parser = json_parser_new();
    ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
    JsonArray* census =
        json_object_get_array_member(json_node_get_object(json_parser_get_root(parser)), "census");
    std::vector<std::string> names;
    for (const std::string& url : Column(census, "url")) {
      // data: URLs are shown as "data:", and others as the text after their last '/'.
      names.push_back(url.starts_with("data:") ? "data:" : url.substr(url.rfind('/') + 1));
    }
    EXPECT_EQ(names, c.expected) << ::testing::PrintToString(c.args);
    g_object_unref(parser);
  }

  // What the bytes say, and what is unknown without them.
  const CliRun run = site.Analyze({"--json", "--type", "svg,jpeg"});
  ASSERT_EQ(run.status, 0) << run.err;
  JsonParser* parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  JsonArray* census =
      json_object_get_array_member(json_node_get_object(json_parser_get_root(parser)), "census");
  const struct {
    std::string type;
    gint64 width, height, bytes;
  } facts[] = {
      {"image/jpeg", 640, 360, static_cast<gint64>(PictureSite::Picture("wide.jpg").size())},
      {"image/svg+xml", 420, 210, static_cast<gint64>(PictureSite::Picture("chart.svg").size())},
      {"", 0, 0, 0},
  };
  ASSERT_EQ(json_array_get_length(census), std::size(facts));
  for (guint i = 0; i < std::size(facts); ++i) {
    JsonObject* item = json_array_get_object_element(census, i);
    EXPECT_EQ(json_object_get_string_member(item, "type"), facts[i].type);
    EXPECT_EQ(json_object_get_int_member(item, "width"), facts[i].width);
    EXPECT_EQ(json_object_get_int_member(item, "height"), facts[i].height);
    EXPECT_EQ(json_object_get_int_member(item, "bytes"), facts[i].bytes);
    EXPECT_STREQ(json_object_get_string_member(item, "frame"), "");
    // Without --save, census entries carry no "file" member.
    EXPECT_FALSE(json_object_has_member(item, "file"));
  }
  g_object_unref(parser);
}

// Thumbnails that link straight to their full pictures: the command lists the full pictures, as
// the Images tab does, with or without choices.
TEST(VelmoraAnalyze, ThumbnailsThatLinkToTheirPicturesListTheFullPictures) {
  std::string page = "<html><body>";
  std::vector<std::string> expected;
  for (int i = 1; i <= 12; ++i) {
    const std::string n = std::to_string(i);
    // Each 150 px thumbnail links to a full photo with the same number.
    page += "<a href='photos/" + n + ".jpg'><img src='thumbs/" + n + ".jpg' width=150></a>";
    expected.push_back("https://pics.example/g/photos/" + n + ".jpg");
  }
  page += "</body></html>";
  // The same full-picture list is expected with no choices and with --type jpeg.
  for (const std::vector<std::string>& choices :
       {std::vector<std::string>{}, std::vector<std::string>{"--type", "jpeg"}}) {
    TempFolder out;
    std::vector<std::string> args{"--url", "https://pics.example/g/", "--out", out.path().string(),
                                  "--json"};
    args.insert(args.end(), choices.begin(), choices.end());
    args.push_back("-");
    const CliRun run = Analyze(args, page);
    ASSERT_EQ(run.status, 0) << run.err;
    JsonParser* parser = json_parser_new();
    ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
    JsonArray* census =
        json_object_get_array_member(json_node_get_object(json_parser_get_root(parser)), "census");
    EXPECT_EQ(Column(census, "url"), expected) << ::testing::PrintToString(choices);
    g_object_unref(parser);
  }
}

TEST(VelmoraAnalyze, WhatCannotBeSavedIsSaidAndTheRestIsSaved) {
  const PictureSite site;
  // Status 3 means some pictures were not saved, while the others were.
  CliRun run = site.Analyze({"--save", (site / "all").string(), "--json"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("not saved: http://example.invalid/remote.jpg: not loaded"),
            std::string::npos)
      << run.err;
  // Seven of the eight are written; the remote one is not loaded.
  EXPECT_EQ(FolderFiles(site / "all").size(), 7u);
  JsonParser* parser = json_parser_new();
  ASSERT_TRUE(json_parser_load_from_data(parser, run.out.c_str(), -1, nullptr)) << run.out;
  const std::vector<std::string> files = Column(
      json_object_get_array_member(json_node_get_object(json_parser_get_root(parser)), "census"),
      "file");
  // Every census entry has a "file" member. The data: picture is saved as image.jpg, and the
  // unsaved remote one has an empty string.
  ASSERT_EQ(files.size(), 8u);
  EXPECT_EQ(files[0], (site / "all" / "big.png").string());
  EXPECT_EQ(files[1], (site / "all" / "image.jpg").string());
  EXPECT_EQ(files[7], "");
  g_object_unref(parser);

  // A page that names a private file for a picture does not get it copied.
  WriteFile(site.page(), "<img src='/etc/passwd'><img src='icon.png'>");
  run = site.Analyze({"--save", (site / "private").string(), "--again"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("/etc/passwd: not a picture"), std::string::npos) << run.err;
  EXPECT_EQ(FolderFiles(site / "private"),
            (std::map<std::string, std::string>{{"icon.png", PictureSite::Picture("icon.png")}}));

  // Files that cannot be written whole (here: larger than the process may write) are said, and
  // leave nothing behind; the others are saved.
  WriteFile(site.page(),
            "<img src='big.png'><img src='wide.jpg'><img src='tall.gif'><img src='icon.png'>");
  // This run calls Analyze directly, without the site's data folder. The setup callback caps any
  // file the process writes at 2048 bytes.
  run = testing::Analyze({"--out", (site / "work").string(), "--save", (site / "limited").string(),
                          site.page().string()},
                         "", [](gpointer) {
                           const rlimit limit{2048, 2048};
                           setrlimit(RLIMIT_FSIZE, &limit);
                         });
  // A write failure gives status 1, not the 3 given for pictures that could not be fetched.
  EXPECT_EQ(run.status, 1);
  // The message names both the picture and the target file it could not write.
  EXPECT_NE(run.err.find("wide.jpg as '" + (site / "limited" / "wide.jpg").string() + "'"),
            std::string::npos)
      << run.err;
  // No partial wide.jpg is left behind, and the three smaller pictures are saved whole.
  EXPECT_EQ(FolderFiles(site / "limited"),
            (std::map<std::string, std::string>{{"big.png", PictureSite::Picture("big.png")},
                                                {"tall.gif", PictureSite::Picture("tall.gif")},
                                                {"icon.png", PictureSite::Picture("icon.png")}}));

  // A folder that cannot be made: said, status 1, nothing written.
  WriteFile(site / "blocker", "a file");
  // The save folder's parent is a plain file, so the folder cannot be created.
  run = site.Analyze({"--save", (site / "blocker" / "pictures").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot create '" + (site / "blocker" / "pictures").string()),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace velmora
