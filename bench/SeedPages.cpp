/*
 * Turns each fuzz seed file into a page snapshot and registers one benchmark over all of them. The
 * first byte of each seed is dropped and the rest becomes the body, all with one fixed URL. Each
 * iteration analyses every page into in-memory work files, and throughput is reported as pages.
 */
#include "bench/SeedPages.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/WorkFiles.h"

namespace velmora::bench {

namespace {

// A seed's first byte picks the fuzz target's page URL; here every page has the same one.
constexpr std::string_view kSeedPageUrl = "https://www.tarnwick.example/gallery/2023/page.html";

void RunSeedPages(benchmark::State& state, const std::vector<SharedSnapshot>& pages) {
  std::size_t failures = 0;
  for (auto _ : state) {
    for (const SharedSnapshot& page : pages) {
      // Failures are summed over every iteration and page, so one failed write anywhere marks the
      // whole run as an error.
      failures += AnalyzePage(page, WorkFiles::InMemory())->failures.size();
    }
  }
  if (failures != 0) state.SkipWithError("a work file in memory could not be written");
  // For example, 3 seeds over 1,000 iterations report 3,000 pages.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pages.size()));
}

}  // namespace

bool RegisterSeedPages() {
  // The vector is shared so the registered lambda's copy keeps it alive after this function
  // returns.
  auto pages = std::make_shared<std::vector<SharedSnapshot>>();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(VELMORA_FUZZ_SEEDS, error)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An empty file has no first byte to drop, and substr(1) needs at least one.
    if (input.empty()) continue;
    PageSnapshot page;
    page.bodyHtml = input.substr(1);
    page.locationUrl = kSeedPageUrl;
    pages->push_back(std::make_shared<const PageSnapshot>(std::move(page)));
  }
  // A seed of exactly one byte still counts, with an empty body.
  if (error || pages->empty()) return false;
  benchmark::RegisterBenchmark("AnalyzePage/SeedPages",
                               [pages](benchmark::State& s) { RunSeedPages(s, *pages); })
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.5);
  return true;
}

}  // namespace velmora::bench
