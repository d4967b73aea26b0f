// The gallery site: its pictures are what they say (format, size), and a walk over it, with the
// engine's part played by the table (a page's read is its markup after its scripts ran, with the
// sizes of the pictures it shows), finds each of the 48 full pictures once.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "analysis/AnalyzePage.h"
#include "analysis/PageWalk.h"
#include "support/GallerySite.h"
#include "support/TempFolder.h"

namespace velmora::testing {
namespace {

constexpr std::string_view kRoot = "http://127.0.0.1:8765/";

struct Decoded {
  std::string type;
  int width = 0;
  int height = 0;
};

Decoded Decode(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  Decoded out;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    gchar** types = gdk_pixbuf_format_get_mime_types(format);
    out.type = types[0] != nullptr ? types[0] : "";
    g_strfreev(types);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    out.width = gdk_pixbuf_get_width(pixbuf);
    out.height = gdk_pixbuf_get_height(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return out;
}

const GallerySite& Site() {
  static const GallerySite site = MakeGallerySite();
  return site;
}

std::map<std::string, const SiteFile*> FilesByPath() {
  std::map<std::string, const SiteFile*> files;
  for (const SiteFile& file : Site().files) files[file.path] = &file;
  return files;
}

TEST(GallerySite, PicturesAreWhatTheySay) {
  const GallerySite& site = Site();
  ASSERT_EQ(site.thumbnails.size(), 48u);
  ASSERT_EQ(site.fullPictures.size(), 48u);
  EXPECT_EQ(site.galleryPages.size(), 4u);
  EXPECT_EQ(site.photoPages.size(), 36u);
  const auto files = FilesByPath();
  std::set<std::string> types;
  std::set<std::string> bodies;
  for (const auto* list : {&site.thumbnails, &site.fullPictures, &site.otherPictures}) {
    for (const SitePicture& picture : *list) {
      SCOPED_TRACE(picture.path);
      ASSERT_TRUE(files.contains(picture.path));
      const Decoded decoded = Decode(files.at(picture.path)->body);
      EXPECT_EQ(decoded.type, picture.contentType);
      EXPECT_EQ(decoded.width, picture.width);
      EXPECT_EQ(decoded.height, picture.height);
      EXPECT_TRUE(bodies.insert(files.at(picture.path)->body).second) << "bytes seen before";
      types.insert(picture.contentType);
    }
  }
  for (const SitePicture& thumb : site.thumbnails) {
    EXPECT_EQ(thumb.width, 150);
    EXPECT_EQ(thumb.height, 100);
  }
  for (const SitePicture& full : site.fullPictures) {
    EXPECT_GE(full.width, 800);
    EXPECT_LE(full.width, 1600);
  }
  EXPECT_EQ(types, (std::set<std::string>{"image/jpeg", "image/png", "image/webp"}));
}

TEST(GallerySite, WritesItsFiles) {
  const TempFolder folder;
  WriteGallerySite(Site(), folder.path() / "site");
  for (const SiteFile& file : Site().files) {
    ASSERT_EQ(std::filesystem::file_size(folder.path() / "site" / file.path), file.body.size())
        << file.path;
  }
}

// The read of a page as the engine gives it: the markup with the script's swap done, and every
// picture of the site it names, with its size, as loaded.
SharedAnalysis Read(const std::string& address) {
  static const auto files = FilesByPath();
  const std::string path = address.substr(kRoot.size());
  const auto file = files.find(path);
  if (file == files.end()) return nullptr;
  PageSnapshot read;
  read.locationUrl = address;
  std::string body = file->second->body;
  if (file->second->contentType.starts_with("image/")) {
    body = "<img src=\"" + address + "\">";
  }
  const std::string placeholder = "src=\"../img/loading.png\" data-full=";
  if (const std::size_t at = body.find(placeholder); at != std::string::npos) {
    body.replace(at, placeholder.size(), "src=");
  }
  read.bodyHtml = body;
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  for (const auto* list : {&Site().thumbnails, &Site().fullPictures, &Site().otherPictures}) {
    for (const SitePicture& picture : *list) {
      // What the page shows (a src or a srcset candidate), not what it links to.
      const bool named = folder.empty()
                             ? body.find("src=\"" + picture.path + "\"") != std::string::npos
                             : body.find("../" + picture.path) != std::string::npos;
      if (address.ends_with(picture.path) || named) {
        LoadedPicture loaded;
        loaded.url = std::string(kRoot) + picture.path;
        loaded.mimeType = picture.contentType;
        loaded.bytes = files.at(picture.path)->body.size();
        loaded.width = picture.width;
        loaded.height = picture.height;
        loaded.kind = ImageKind::Img;
        read.loadedPictures.push_back(loaded);
      }
    }
  }
  return AnalyzePage(std::move(read), WorkFiles::InMemory());
}

TEST(GallerySite, AWalkFindsEveryFullPictureOnce) {
  PageWalk walk(Read(std::string(kRoot) + "index.html"), {true, 10, false});
  std::set<std::string> given;
  std::vector<std::string> nextPages;
  while (!walk.Done()) {
    const std::vector<WalkStep> steps = walk.Next(4);
    ASSERT_FALSE(steps.empty());
    for (const WalkStep& step : steps) {
      // The last page, without a next page, is given again to be scrolled as a feed.
      ASSERT_TRUE(given.insert(step.address).second || step.why == WalkStep::Why::Feed)
          << step.address;
      if (step.why != WalkStep::Why::PhotoPage && step.why != WalkStep::Why::FullPicture)
        nextPages.push_back(step.address);
      if (const SharedAnalysis page = Read(step.address)) {
        walk.Arrived(step.address, *page);
      } else {
        walk.Failed(step.address, "404");
      }
    }
  }
  EXPECT_EQ(nextPages,
            (std::vector<std::string>{
                std::string(kRoot) + "spring.html", std::string(kRoot) + "summer.html",
                std::string(kRoot) + "autumn.html", std::string(kRoot) + "autumn.html"}));
  for (const WalkFailure& failure : walk.Failures()) ADD_FAILURE() << failure.address;
  EXPECT_EQ(given.size(), 3u + 12u + 36u);
  std::map<std::string, int> shown;
  for (const PictureEntry& entry : walk.Entries()) ++shown[entry.picture.url];
  for (std::size_t i = 0; i < Site().fullPictures.size(); ++i) {
    const SitePicture& full = Site().fullPictures[i];
    const std::string url = std::string(kRoot) + full.path;
    EXPECT_EQ(shown[url], 1) << url;
    EXPECT_EQ(shown[std::string(kRoot) + Site().thumbnails[i].path], 0) << "thumbnail alone";
  }
  // The 48 pictures, the logo, the avatar and the banner; no placeholder, no smaller form.
  EXPECT_EQ(walk.Entries().size(), 48u + 3u);
}

}  // namespace
}  // namespace velmora::testing
