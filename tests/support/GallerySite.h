// A photo gallery site for tests and benchmarks of walks over pages: four gallery pages of 12
// thumbnails (150 x 100), each leading to its full picture (48 in all, 800 to 1,600 px wide, as
// JPEG, PNG and WebP) — directly from page 1, through a photo page from pages 2 to 4. A photo
// page shows its picture among a logo, an avatar, a banner and three related thumbnails: plainly,
// as the largest candidate of a <picture>, or swapped in by a script after the page's load.
//
// Pages 1 and 2 name their next page with <link rel="next"> at the top of the body (where a
// browser keeps it, so a read of the body sees it); page 3 only with a "Next »" link in its
// pagination block; page 4 with nothing. The page names carry no number, so no next page can be
// guessed past the fourth. Every address is relative: the site can be served from any root.
//
// Beside the gallery, an endless feed ("feed.html") shows the same 48 thumbnails, each a link to
// its full picture: 12 at first, and 12 more each time it is scrolled to its end, a moment later
// (as a feed asks its server for more).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

struct SiteFile {
  std::string path;         // from the site's root, without a leading "/": "photo/p2-01.html"
  std::string contentType;  // "text/html; charset=utf-8", "image/jpeg", ...
  std::string body;
};

struct SitePicture {
  std::string path;
  int width = 0;
  int height = 0;
  std::string contentType;
};

struct GallerySite {
  std::vector<SiteFile> files;             // every file, pages first
  std::vector<std::string> galleryPages;   // in order, "index.html" first
  std::vector<std::string> photoPages;     // in the order pages 2 to 4 link them
  std::string feedPage;                    // "feed.html"
  std::vector<SitePicture> thumbnails;     // 48, in page order
  std::vector<SitePicture> fullPictures;   // 48, fullPictures[i] is thumbnails[i]'s
  std::vector<SitePicture> otherPictures;  // logo, avatar, banner, placeholder, smaller forms
};

// The site, made in memory (a few seconds of encoding; the same bytes every time).
GallerySite MakeGallerySite();

// Writes the site's files under `folder` (made when missing). Throws std::runtime_error naming
// the file that could not be written.
void WriteGallerySite(const GallerySite& site, const std::filesystem::path& folder);
GallerySite WriteGallerySite(const std::filesystem::path& folder);

}  // namespace velmora::testing
