// velmora-gallery-site FOLDER: writes the gallery site of GallerySite.h into FOLDER, for a shell
// test or a benchmark to serve, and says what it wrote.
#include <cstdio>
#include <exception>

#include "support/GallerySite.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-gallery-site FOLDER\n");
    return 2;
  }
  try {
    const velmora::testing::GallerySite site = velmora::testing::WriteGallerySite(argv[1]);
    std::printf("%zu files: %zu gallery pages (first %s), %zu photo pages, %zu full pictures\n",
                site.files.size(), site.galleryPages.size(), site.galleryPages.front().c_str(),
                site.photoPages.size(), site.fullPictures.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-gallery-site: %s\n", e.what());
    return 1;
  }
  return 0;
}
