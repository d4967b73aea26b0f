/*
 * Builds one census entry and one engine record per index, in step, so loaded[i] belongs to
 * census[i], and i % 5 chooses how picture i was recorded. For example, i = 7 gives 7 % 5 = 2:
 * loaded at a CDN URL, with requestUrl set to the census URL. Indexes 0, 10, 20 and so on also
 * join links and names.
 */
#include "bench/LoadedRecord.h"

#include <utility>

namespace velmora::bench {

LoadedRecord MakeLoadedRecord(std::size_t count) {
  LoadedRecord record;
  const std::string site = "https://img.example.com/photos/";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    CensusImage image;
    image.url = site + "p" + n + "-1600.jpg";
    image.name = "p" + n + "-1600.jpg";
    image.kind = ImageKind::Srcset;
    image.alsoAt = {site + "p" + n + "-800.jpg"};
    if (i % 10 == 0) {
      record.links.push_back(image.url);
      record.names.push_back(image.name);
    }
    LoadedPicture picture;
    picture.mimeType = "image/jpeg";
    // Adding i gives every picture a distinct size.
    picture.bytes = 20'000 + i;
    picture.width = 1600;
    picture.height = 900;
    picture.kind = ImageKind::Img;
    switch (i % 5) {
      case 0:
      case 1:
        picture.url = image.url;
        break;
      case 2:
        picture.url = "https://cdn.example.net/c/" + n + ".jpg";
        picture.requestUrl = image.url;
        break;
      case 3:
        picture.url = image.alsoAt.front();
        break;
      default:
        picture.url = site + "bg/" + n + ".png";
        picture.kind = ImageKind::Background;
    }
    record.census.push_back(std::move(image));
    record.loaded.push_back(std::move(picture));
  }
  return record;
}

}  // namespace velmora::bench
