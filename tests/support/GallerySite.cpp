// The gallery site: pictures drawn and encoded by gdk-pixbuf (WebP through the webp-pixbuf-loader
// module), pages written as a small photo site writes them.
#include "support/GallerySite.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace velmora::testing {

namespace {

constexpr int kPages = 4;
constexpr int kPerPage = 12;
constexpr int kThumbWidth = 150;
constexpr int kThumbHeight = 100;
constexpr const char* kHtml = "text/html; charset=utf-8";
const std::vector<std::string> kPageNames{"index.html", "spring.html", "summer.html",
                                          "autumn.html"};

struct Format {
  const char* pixbufType;
  const char* extension;
  const char* contentType;
};
constexpr Format kJpeg{"jpeg", "jpg", "image/jpeg"};
constexpr Format kPng{"png", "png", "image/png"};
constexpr Format kWebp{"webp", "webp", "image/webp"};

// A picture of its own colours: a gradient over a tone that `seed` picks, so no two pictures of
// the site have the same bytes. A photo (JPEG, WebP) gets a grain, so its file is about as large
// as a photo's of that size; a PNG stays smooth, as a drawing is.
std::string Drawn(int width, int height, unsigned seed, const Format& format) {
  // This compares addresses, so a format counts as PNG only when it is a reference to kPng itself.
  const bool grain = &format != &kPng;
  unsigned noise = seed;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // gdk_pixbuf_new returns null when it cannot allocate the pixels, so this throws before any
  // pixel is touched.
  if (pixbuf == nullptr) throw std::runtime_error("no memory for a picture");
  // Rows may be padded past width * 3 bytes, so each row starts at y * stride and not at y * width
  // * 3.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Only bits 8 to 31 of this product are used: one byte each gives the red, green and blue base
  // tones.
  const unsigned tone = seed * 2654435761u;
  for (int y = 0; y < height; ++y) {
    guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // The sum is cut to a byte, so the gradient wraps around past 255. For example, x = width /
      // 2 adds 127 to the red base.
      row[3 * x] = static_cast<guchar>((tone >> 8) + 255u * static_cast<unsigned>(x) /
                                                         static_cast<unsigned>(width));
      row[3 * x + 1] = static_cast<guchar>((tone >> 16) + 255u * static_cast<unsigned>(y) /
                                                              static_cast<unsigned>(height));
      // Blue gets a small checker pattern from (x ^ y) & 31, which adds 0 to 31 over its base.
      row[3 * x + 2] = static_cast<guchar>((tone >> 24) + static_cast<unsigned>((x ^ y) & 31));
      if (grain) {
        // The noise advances once per pixel from `seed`, so the same seed always gives the same
        // grain.
        noise = noise * 1103515245u + 12345u;
        for (int c = 0; c < 3; ++c) {
          // Each channel is XORed with its own 4 bits of the noise (shifts 8, 12 and 16), so it
          // changes by at most 15.
          row[3 * x + c] = static_cast<guchar>(row[3 * x + c] ^ ((noise >> (8 + 4 * c)) & 15));
        }
      }
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const gboolean saved =
      gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format.pixbufType, &error, nullptr);
  // The pixbuf is released before the failure check, so it is freed on both paths.
  g_object_unref(pixbuf);
  if (!saved) {
    // gdk_pixbuf_save_to_buffer may fail without setting an error, so a null error falls back to
    // "unknown".
    const std::string why = error != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error(std::string("cannot encode ") + format.pixbufType + ": " + why);
  }
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

std::string Number(int n) {
  // Pads to two digits: 7 gives "07" and 12 gives "12".
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The name of picture k (1..12) of page p (1..4): "p2-07".
std::string Name(int page, int k) {
  return "p" + std::to_string(page) + "-" + Number(k);
}

class SiteWriter {
 public:
  // All pictures are made before any page, because GalleryPage, FeedPage and PhotoPage look up
  // site_.thumbnails and site_.fullPictures by index.
  GallerySite Make() {
    // Seeds 1 to 4 here, 100 + i for thumbnails, 200 + i for full pictures and 300 + i for medium
    // forms (i < 48) never overlap, so every picture's bytes differ.
    AddPicture(site_.otherPictures, "img/logo.png", 200, 60, kPng, 1);
    AddPicture(site_.otherPictures, "img/avatar.png", 64, 64, kPng, 2);
    AddPicture(site_.otherPictures, "img/banner.jpg", 1600, 300, kJpeg, 3);
    AddPicture(site_.otherPictures, "img/loading.png", 32, 32, kPng, 4);
    for (int page = 1; page <= kPages; ++page) {
      for (int k = 1; k <= kPerPage; ++k) {
        // i is the picture's index across all pages. For example, page 2, k 7 gives i = 18.
        const int i = (page - 1) * kPerPage + k - 1;
        // Formats rotate JPEG, PNG, WebP by i % 3. For example, i = 18 gives JPEG.
        const Format& format = i % 3 == 0 ? kJpeg : i % 3 == 1 ? kPng : kWebp;
        // Width stays within 800 to 1,600. For example, i = 18 gives 800 + 2466 % 801 = 863.
        const int width = 800 + (i * 137) % 801;
        // Every fifth picture (i % 5 == 4) is 4:3 and the rest are 3:2. For example, i = 18 gives
        // 863 * 2 / 3 = 575.
        const int height = i % 5 == 4 ? width * 3 / 4 : width * 2 / 3;
        AddPicture(site_.thumbnails, "thumb/" + Name(page, k) + ".jpg", kThumbWidth, kThumbHeight,
                   kJpeg, 100u + static_cast<unsigned>(i));
        AddPicture(site_.fullPictures, "full/" + Name(page, k) + "." + format.extension, width,
                   height, format, 200u + static_cast<unsigned>(i));
      }
    }
    for (int page = 1; page <= kPages; ++page) {
      site_.galleryPages.push_back(kPageNames[page - 1]);
      pages_.push_back({kPageNames[page - 1], kHtml, GalleryPage(page)});
      // The `page > 1` test in the condition skips page 1, so there are 36 photo pages, for pages
      // 2 to 4 only.
      for (int k = 1; page > 1 && k <= kPerPage; ++k) {
        const std::string path = "photo/" + Name(page, k) + ".html";
        site_.photoPages.push_back(path);
        pages_.push_back({path, kHtml, PhotoPage(page, k)});
      }
    }
    site_.feedPage = "feed.html";
    pages_.push_back({site_.feedPage, kHtml, FeedPage()});
    // Pictures go after all pages, including the medium forms that PhotoPage added while the pages
    // were built, which is how files holds pages first.
    pages_.insert(pages_.end(), pictureFiles_.begin(), pictureFiles_.end());
    site_.files = std::move(pages_);
    return std::move(site_);
  }

 private:
  // Each picture becomes both a served file and a described entry of `list`.
  void AddPicture(std::vector<SitePicture>& list, std::string path, int width, int height,
                  const Format& format, unsigned seed) {
    pictureFiles_.push_back({path, format.contentType, Drawn(width, height, seed, format)});
    // `path` was copied into the file entry above, so moving it here comes after that use.
    list.push_back({std::move(path), width, height, format.contentType});
  }

  static std::string Head(const std::string& title, const std::string& extra = "") {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + title +
           "</title>\n" + extra +
           "<style>body{font-family:sans-serif;margin:0}.grid{display:flex;flex-wrap:wrap}"
           ".grid a{margin:4px}.pagination a,.pagination b{padding:0 6px}</style>\n</head>\n";
  }

  std::string GalleryPage(int page) const {
    std::string html = Head("Summer trip, page " + std::to_string(page) + " of 4") + "<body>\n";
    // A browser keeps a <link> written in the body there: a read of the body sees it.
    if (page <= 2) html += "<link rel=\"next\" href=\"" + kPageNames[page] + "\">\n";
    html +=
        "<header><a href=\"index.html\"><img src=\"img/logo.png\" alt=\"Trips\"></a>"
        "<h1>Summer trip</h1></header>\n<main class=\"grid\">\n";
    for (int k = 1; k <= kPerPage; ++k) {
      const int i = (page - 1) * kPerPage + k - 1;
      // Page 1 links each thumbnail straight to its full picture, while the later pages go through
      // the photo page.
      const std::string target =
          page == 1 ? site_.fullPictures[i].path : "photo/" + Name(page, k) + ".html";
      html += "<a href=\"" + target + "\"><img src=\"" + site_.thumbnails[i].path +
              "\" width=\"150\" height=\"100\" alt=\"Photo " + Name(page, k) + "\"></a>\n";
    }
    html += "</main>\n<nav class=\"pagination\" aria-label=\"Pages\">";
    for (int other = 1; other <= kPages; ++other) {
      // The current page is shown in bold rather than as a link to itself.
      html += other == page
                  ? "<b>" + std::to_string(other) + "</b>"
                  : "<a href=\"" + kPageNames[other - 1] + "\">" + std::to_string(other) + "</a>";
    }
    if (page == 3) html += "<a href=\"" + kPageNames[3] + "\">Next &raquo;</a>";
    html += "</nav>\n<footer><a href=\"about.html\">About</a></footer>\n</body></html>\n";
    return html;
  }

  std::string FeedPage() const {
    std::string html = Head("Summer trip, the feed") + "<body>\n<h1>Summer trip</h1>\n";
    std::string batches = "[";
    for (int page = 1; page <= kPages; ++page) {
      std::string batch;
      for (int k = 1; k <= kPerPage; ++k) {
        const int i = (page - 1) * kPerPage + k - 1;
        batch += "<a href=\"" + site_.fullPictures[i].path + "\"><img src=\"" +
                 site_.thumbnails[i].path + "\" width=\"150\" height=\"100\"></a>";
      }
      if (page == 1) {
        // The minimum height of 110vh makes the first batch taller than the window, so the page
        // can be scrolled to its end.
        html += "<section class=\"grid\" style=\"min-height:110vh\">" + batch + "</section>\n";
      } else {
        // The batches hold only double quotes, so single-quoted JavaScript strings can carry them.
        // The comma comes before every batch but page 2's.
        batches += (page > 2 ? ",'" : "'") + batch + "'";
      }
    }
    // `asking` keeps one scroll burst from appending twice. A section is added only within 50 px
    // of the bottom, 300 ms later, and `more.shift()` stops this once all three batches are shown.
    html += "<script>\nconst more = " + batches +
            "];\nlet asking = false;\n"
            "addEventListener('scroll', () => {\n"
            "  if (asking || !more.length ||\n"
            "      innerHeight + scrollY < document.body.scrollHeight - 50) return;\n"
            "  asking = true;\n"
            "  setTimeout(() => {\n"
            "    const s = document.createElement('section');\n"
            "    s.className = 'grid'; s.style.minHeight = '110vh';\n"
            "    s.innerHTML = more.shift(); document.body.append(s); asking = false;\n"
            "  }, 300);\n"
            "});\n</script>\n</body></html>\n";
    return html;
  }

  std::string PhotoPage(int page, int k) {
    const int i = (page - 1) * kPerPage + k - 1;
    const SitePicture& full = site_.fullPictures[i];
    // Photo pages live under photo/, so every site path gets "../".
    const std::string src = "../" + full.path;
    const std::string size = " width=\"" + std::to_string(full.width) + "\" height=\"" +
                             std::to_string(full.height) + "\"";
    std::string html = Head("Photo " + Name(page, k)) + "<body>\n";
    html +=
        "<header><a href=\"../index.html\"><img src=\"../img/logo.png\" alt=\"Trips\"></a>"
        "</header>\n<img class=\"banner\" src=\"../img/banner.jpg\" alt=\"\">\n"
        "<p class=\"author\"><img src=\"../img/avatar.png\" alt=\"\"> by Ana</p>\n<figure>";
    // k = 1, 4, 7, 10 show the picture plainly; k = 2, 5, 8, 11 use a <picture>; k = 3, 6, 9, 12
    // use the script.
    switch ((k - 1) % 3) {
      case 0:  // plainly
        html += "<img src=\"" + src + "\"" + size + " alt=\"\">";
        break;
      case 1: {  // the largest candidate of a <picture>
        const std::string medium = "full/" + Name(page, k) + "-medium.jpg";
        // The medium form keeps the full picture's proportions. For example, 863 x 575 gives 400 x
        // 575 * 400 / 863 = 266. Adding it here is why PhotoPage is not const.
        AddPicture(site_.otherPictures, medium, 400, full.height * 400 / full.width, kJpeg,
                   300u + static_cast<unsigned>(i));
        html += "<picture><source srcset=\"../" + medium + " 400w, " + src + " " +
                std::to_string(full.width) + "w\" sizes=\"100vw\" type=\"" + full.contentType +
                "\"><img src=\"../" + medium + "\" alt=\"\"></picture>";
        break;
      }
      default:  // swapped in by a script once the page has loaded
        html += "<img id=\"photo\" src=\"../img/loading.png\" data-full=\"" + src + "\"" + size +
                " alt=\"\"><script>addEventListener('load', () => {"
                " const p = document.getElementById('photo'); p.src = p.dataset.full; });"
                "</script>";
        break;
    }
    html += "</figure>\n<aside class=\"grid\"><h2>More</h2>";
    for (int step = 1; step <= 3; ++step) {
      // These are the next three pictures of the same page, wrapping past 12. For example, k = 11
      // gives 12, 1 and 2.
      const int other = (k - 1 + step) % kPerPage + 1;
      // The related photo pages sit beside this one, so their links need no "../", but the
      // thumbnails do.
      html += "<a href=\"" + Name(page, other) + ".html\"><img src=\"../" +
              site_.thumbnails[(page - 1) * kPerPage + other - 1].path + "\" alt=\"\"></a>";
    }
    html += "</aside>\n<a href=\"../" + kPageNames[page - 1] +
            "\">Back to the gallery</a>\n"
            "</body></html>\n";
    return html;
  }

  // Filled by Make and moved out at its end.
  GallerySite site_;
  // Page files, which come first in `files`.
  std::vector<SiteFile> pages_;
  // Picture files, appended after the pages.
  std::vector<SiteFile> pictureFiles_;
};

}  // namespace

// Each call uses a fresh writer, so the same bytes come out every time.
GallerySite MakeGallerySite() {
  return SiteWriter().Make();
}

GallerySite WriteGallerySite(const std::filesystem::path& folder) {
  GallerySite site = MakeGallerySite();
  WriteGallerySite(site, folder);
  return site;
}

void WriteGallerySite(const GallerySite& site, const std::filesystem::path& folder) {
  for (const SiteFile& file : site.files) {
    const std::filesystem::path path = folder / file.path;
    std::error_code error;
    // An error here is left to show up as the failed write below.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.body.data(), static_cast<std::streamsize>(file.body.size()));
    // Closing before the check counts a failed flush as a failed write.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace velmora::testing
