// Benchmarks of a walk over a gallery, the analysis side of "--pages N --linked": every step
// given and every page's pictures joined into one set, with the pages analysed beforehand (the
// engine's loads are not timed). A gallery of 25 or 100 pages of 50 thumbnails, each leading to a
// photo page that shows its picture among a logo, an avatar, a banner and six related
// thumbnails. A photo page takes the engine tens of milliseconds to load; joining it should take
// a small part of one, also when the set holds thousands of pictures.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/PageWalk.h"

namespace {

constexpr int kThumbs = 50;
constexpr const char* kSite = "https://gallery.example/";

struct Shown {
  std::string url;
  int width;
  int height;
};

velmora::SharedAnalysis Analysed(const std::string& url, const std::string& body,
                                 const std::vector<Shown>& shown) {
  velmora::PageSnapshot read;
  read.locationUrl = url;
  read.bodyHtml = body;
  for (const Shown& picture : shown) {
    velmora::LoadedPicture loaded;
    loaded.url = picture.url;
    loaded.mimeType = "image/jpeg";
    loaded.bytes = static_cast<std::uint64_t>(picture.width) * 40;
    loaded.width = picture.width;
    loaded.height = picture.height;
    loaded.contentHash = "sha-" + picture.url;
    loaded.kind = velmora::ImageKind::Img;
    read.loadedPictures.push_back(std::move(loaded));
  }
  return velmora::AnalyzePage(std::move(read), velmora::WorkFiles::InMemory());
}

std::string Thumb(int page, int k) {
  return std::string(kSite) + "t/" + std::to_string(page) + "-" + std::to_string(k) + ".jpg";
}
std::string Photo(int page, int k) {
  return std::string(kSite) + "photo/" + std::to_string(page) + "-" + std::to_string(k);
}
std::string GalleryPage(int page) {
  return std::string(kSite) + "gallery?page=" + std::to_string(page);
}

// Every page of the gallery, by address.
std::map<std::string, velmora::SharedAnalysis> MakeGallery(int pages) {
  std::map<std::string, velmora::SharedAnalysis> site;
  const Shown logo{std::string(kSite) + "logo.png", 240, 60};
  const Shown avatar{std::string(kSite) + "avatar.png", 64, 64};
  const Shown banner{std::string(kSite) + "banner.jpg", 1600, 300};
  for (int page = 1; page <= pages; ++page) {
    std::string body = "<a href=\"/\"><img src=\"" + logo.url + "\"></a>";
    std::vector<Shown> shown{logo};
    for (int k = 0; k < kThumbs; ++k) {
      body += "<a href=\"" + Photo(page, k) + "\"><img src=\"" + Thumb(page, k) + "\"></a>";
      shown.push_back({Thumb(page, k), 150, 100});
      const std::string full =
          std::string(kSite) + "full/" + std::to_string(page) + "-" + std::to_string(k) + ".jpg";
      std::string photo = "<img src=\"" + logo.url + "\"><img src=\"" + avatar.url +
                          "\"><img src=\"" + banner.url + "\"><img src=\"" + full + "\">";
      std::vector<Shown> photoShown{logo, avatar, banner, {full, 1200, 800}};
      for (int step = 1; step <= 6; ++step) {
        const int other = (k + step) % kThumbs;
        photo +=
            "<a href=\"" + Photo(page, other) + "\"><img src=\"" + Thumb(page, other) + "\"></a>";
        photoShown.push_back({Thumb(page, other), 150, 100});
      }
      site[Photo(page, k)] = Analysed(Photo(page, k), photo, photoShown);
    }
    body += "<div class=\"pagination\"><a href=\"" + GalleryPage(page + 1) + "\">Next</a></div>";
    site[GalleryPage(page)] = Analysed(GalleryPage(page), body, shown);
  }
  return site;
}

void WalkOverGallery(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const auto site = MakeGallery(pages);
  std::size_t arrivals = 0;
  std::size_t pictures = 0;
  for (auto _ : state) {
    velmora::PageWalk walk(site.at(GalleryPage(1)), {true, pages, false});
    while (!walk.Done()) {
      for (const velmora::WalkStep& step : walk.Next(4)) {
        const auto page = site.find(step.address);
        if (page == site.end()) {
          walk.Failed(step.address, "404");
        } else {
          walk.Arrived(step.address, *page->second);
        }
        ++arrivals;
      }
    }
    pictures = walk.Entries().size();
  }
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["per_arrival"] = benchmark::Counter(
      static_cast<double>(arrivals), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(WalkOverGallery)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
