// How long the browser takes to read what a picture's bytes say of it: its type, its size from
// the header and its EXIF, XMP and IPTC metadata, in one read that never decodes the pixels. The
// hard case is a 24-megapixel photograph (6000 x 4000, a JPEG of several megabytes) carrying all
// three kinds of metadata; the goal is at most 5 ms a picture. The same picture without metadata,
// and a PNG and a WebP with it, are measured beside it; the content hash (asked separately) is
// left out, as the engine's record hashes every picture whatever its metadata.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <random>
#include <string>

#include "hosted/PictureFacts.h"
#include "tests/support/TaggedPictures.h"

namespace {

// A photograph's worth of detail: noise over a gradient, so the JPEG is as large as a camera's.
std::string Photograph(int width, int height, const char* type) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  std::minstd_rand random(24);
  for (int y = 0; y < height; ++y) {
    guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width * 3; ++x) {
      row[x] = static_cast<guchar>((x / 3 + y) / 40 + random() % 48);
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  std::string bytes;
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr)) {
    bytes.assign(buffer, size);
  }
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

void ReadFacts(benchmark::State& state, const std::string& bytes, const char* type) {
  if (bytes.empty()) {
    state.SkipWithError("the picture could not be made");
    return;
  }
  g_autoptr(GBytes) held = g_bytes_new_static(bytes.data(), bytes.size());
  int creators = 0;
  for (auto _ : state) {
    const velmora::PictureFacts facts =
        velmora::ReadPictureFacts(held, type, velmora::ContentHashing::No);
    creators += facts.meta.creator.empty() ? 0 : 1;
    benchmark::DoNotOptimize(facts);
  }
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["with_creator"] = benchmark::Counter(creators, benchmark::Counter::kAvgIterations);
}

void BM_Jpeg24MegapixelsWithMetadata(benchmark::State& state) {
  static const std::string bytes =
      velmora::testing::Tagged(Photograph(6000, 4000, "jpeg"), "jpg", velmora::testing::FullTags());
  ReadFacts(state, bytes, "image/jpeg");
}

void BM_Jpeg24MegapixelsBare(benchmark::State& state) {
  static const std::string bytes = Photograph(6000, 4000, "jpeg");
  ReadFacts(state, bytes, "image/jpeg");
}

void BM_Png4MegapixelsWithMetadata(benchmark::State& state) {
  static const std::string bytes =
      velmora::testing::Tagged(Photograph(2400, 1600, "png"), "png", velmora::testing::FullTags());
  ReadFacts(state, bytes, "image/png");
}

void BM_Webp4MegapixelsWithMetadata(benchmark::State& state) {
  static const std::string bytes = velmora::testing::Tagged(Photograph(2400, 1600, "webp"), "webp",
                                                            velmora::testing::FullTags());
  ReadFacts(state, bytes, "image/webp");
}

BENCHMARK(BM_Jpeg24MegapixelsWithMetadata)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg24MegapixelsBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png4MegapixelsWithMetadata)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Webp4MegapixelsWithMetadata)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
