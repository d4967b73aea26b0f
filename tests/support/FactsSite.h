// A page of six photographs and everything said of them, for tests of what the browser tells of
// a picture: each in a <figure> with an alt text and a caption, the page's licence in a <link
// rel="license">, and pictures whose files carry EXIF (camera, time, GPS), XMP (creator, rights,
// licence) or IPTC (by-line, copyright) metadata, in JPEG, PNG and WebP; one stripped of all
// metadata; one stored 1200 x 800 and turned a quarter by its EXIF orientation (6). Every
// address is relative: the page can be served from any root or opened from a folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/PictureMeta.h"
#include "tests/support/GallerySite.h"
#include "tests/support/Pictures.h"
#include "tests/support/TaggedPictures.h"

namespace velmora::testing {

struct FactsPicture {
  std::string path;  // "pictures/exif.jpg"
  std::string contentType;
  int width = 0;  // as shown
  int height = 0;
  std::string alt;
  std::string caption;
  PictureMeta meta;  // what its file says
};

struct FactsSite {
  std::string page = "facts.html";
  std::string licence = "licence.html";  // the page's licence, relative to the page
  std::vector<FactsPicture> pictures;    // in page order
  std::vector<SiteFile> files;           // the page, then the pictures
};

// The site; throws std::runtime_error when exiv2 cannot tag a picture.
inline FactsSite MakeFactsSite() {
  FactsSite site;
  const std::string licence = "https://creativecommons.org/licenses/by/4.0/";
  PictureMeta exif;
  exif.camera = "Canon EOS 5D";
  exif.taken = "2021-06-05T14:03:09+02:00";
  exif.latitude = kFullTagsLatitude;
  exif.longitude = kFullTagsLongitude;
  PictureMeta xmp;
  xmp.creator = "Jane Doe";
  xmp.rights = "(c) 2021 Jane Doe";
  xmp.licence = licence;
  PictureMeta iptc;
  iptc.creator = "Jane D.";
  iptc.rights = "Jane D., all rights reserved";
  PictureMeta full = exif;
  full.creator = xmp.creator;
  full.rights = xmp.rights;
  full.licence = xmp.licence;
  const TagCommands all = FullTags();
  const TagCommands exifTags(all.begin(), all.begin() + 8);
  const TagCommands xmpTags(all.begin() + 8, all.begin() + 11);
  const TagCommands iptcTags(all.begin() + 11, all.end());

  struct Made {
    FactsPicture picture;
    std::string bytes;
  };
  const auto make = [](const char* name, const char* type, const char* mime, int width, int height,
                       const TagCommands& tags, const char* alt, const char* caption,
                       PictureMeta meta) {
    const std::string extension = std::string(type) == "jpeg" ? "jpg" : type;
    std::string bytes = FilledPicture(width, height, 0x5577aaff, type);
    if (!tags.empty()) bytes = Tagged(bytes, extension, tags);
    return Made{{std::string("pictures/") + name + "." + extension, mime, width, height, alt,
                 caption, std::move(meta)},
                std::move(bytes)};
  };
  std::vector<Made> made;
  made.push_back(make("exif", "jpeg", "image/jpeg", 320, 240, exifTags, "Harbour at noon",
                      "The harbour, from the bridge", exif));
  made.push_back(
      make("xmp", "png", "image/png", 300, 200, xmpTags, "A red door", "Door & frame", xmp));
  made.push_back(make("iptc", "jpeg", "image/jpeg", 200, 300, iptcTags, "Market stall",
                      "The Saturday market", iptc));
  made.push_back(
      make("everything", "webp", "image/webp", 256, 128, all, "Dunes", "Dunes at dusk", full));
  made.push_back(make("stripped", "jpeg", "image/jpeg", 160, 120, {}, "Nothing known",
                      "A picture without metadata", {}));
  // Stored 1200 x 800, shown 800 x 1200.
  made.push_back(make("turned", "jpeg", "image/jpeg", 1200, 800, {"set Exif.Image.Orientation 6"},
                      "Tower", "The tower, upright", {}));
  made.back().picture.width = 800;
  made.back().picture.height = 1200;

  std::string page =
      "<!DOCTYPE html><html><head><meta charset=utf-8><title>Facts</title>"
      // A licence link no page may link to comes first: the page's licence is the next one.
      "<link rel=\"license\" href=\"javascript:void(0)\">"
      "<link rel=\"license\" href=\"" +
      site.licence + "\"></head><body><h1>Six photographs</h1>\n";
  for (const Made& m : made) {
    const FactsPicture& p = m.picture;
    std::string caption = p.caption;
    if (const auto amp = caption.find('&'); amp != std::string::npos) {
      caption.replace(amp, 1, "&amp;");
    }
    page += "<figure><img src=\"" + p.path + "\" alt=\"" + p.alt + "\">\n  <figcaption>\n    " +
            caption + "\n  </figcaption></figure>\n";
  }
  page += "</body></html>\n";
  site.files.push_back({site.page, "text/html; charset=utf-8", page});
  for (Made& m : made) {
    site.files.push_back({m.picture.path, m.picture.contentType, std::move(m.bytes)});
    site.pictures.push_back(std::move(m.picture));
  }
  return site;
}

}  // namespace velmora::testing
