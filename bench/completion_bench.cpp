// How long the address box's completion takes per key with a history of 100,000 addresses: the
// words of realistic titles typed a letter at a time ("w", "we", ... "weather"), each asked of the
// history as the completion asks it (History::Search, 12 entries), against the same question put
// to SQLite as a plain scan of the same rows (LIKE '%word%' on title and address, ordered the same
// way). The goal is 16 ms per key (one frame). Also timed: a word that matches nothing (the whole
// index walked), a key right after a visit (the order mended, not made again), and opening the
// history, which reads it all. A table at the end gives each time, the ratio to the scan and the
// verdict.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "common/History.h"

namespace {

constexpr int kEntries = 100'000;
constexpr std::size_t kShown = 12;  // the completion list's rows
constexpr double kGoalMs = 16.0;
constexpr const char* kWords[] = {"weather", "harbour", "github", "recipes"};
constexpr const char* kNothing = "zqxjv";

// The vocabulary of titles and of the paths of addresses.
constexpr const char* kVocabulary[] = {
    "news",     "sport",    "weather", "forecast", "recipes", "chicken", "pasta",   "garden",
    "harbour",  "tides",    "boats",   "travel",   "hotel",   "flights", "cheap",   "review",
    "github",   "issues",   "pull",    "request",  "linux",   "kernel",  "release", "notes",
    "music",    "concert",  "tickets", "football", "league",  "table",   "results", "market",
    "shares",   "bank",     "account", "login",    "mail",    "inbox",   "photos",  "album",
    "wiki",     "history",  "castle",  "museum",   "opening", "hours",   "city",    "council",
    "bicycle",  "repair",   "manual",  "download", "drivers", "printer", "school",  "holidays",
    "calendar", "election", "results", "science",  "space",   "rocket",  "launch",  "video"};
constexpr const char* kHosts[] = {"www.bbc.example",  "news.example.com", "github.example",
                                  "wiki.example.org", "shop.example.net", "blog.example.io",
                                  "maps.example.com", "docs.example.dev"};

std::string Pick(unsigned& seed) {
  seed = seed * 1103515245U + 12345U;
  return kVocabulary[(seed >> 16) % std::size(kVocabulary)];
}

// A history file of kEntries addresses, as a user of some years would have, written directly.
bool Fill(const std::filesystem::path& file) {
  { velmora::History make(file); }  // the tables
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* url = nullptr;
  sqlite3_stmt* visit = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO urls(url, title, visit_count, typed_count, last_visit) "
                     "VALUES(?1, ?2, ?3, ?4, ?5)",
                     -1, &url, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO visits(url, time, typed) VALUES(?1, ?2, 0)", -1, &visit,
                     nullptr);
  unsigned seed = 7;
  for (int i = 0; i < kEntries; ++i) {
    std::string title = Pick(seed) + " " + Pick(seed) + " - " + Pick(seed) + " " + Pick(seed);
    title[0] = static_cast<char>(title[0] - 'a' + 'A');
    const std::string address = std::string("https://") + kHosts[i % std::size(kHosts)] + "/" +
                                Pick(seed) + "/" + Pick(seed) + "-" + std::to_string(i);
    const long long time = 1'700'000'000LL + i * 600LL;
    sqlite3_bind_text(url, 1, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(url, 2, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(url, 3, 1 + (seed >> 8) % 20);
    sqlite3_bind_int64(url, 4, (seed >> 12) % 3);
    sqlite3_bind_int64(url, 5, time);
    if (sqlite3_step(url) != SQLITE_DONE) return false;
    sqlite3_reset(url);
    sqlite3_bind_int64(visit, 1, sqlite3_last_insert_rowid(db));
    sqlite3_bind_int64(visit, 2, time);
    sqlite3_step(visit);
    sqlite3_reset(visit);
  }
  sqlite3_finalize(url);
  sqlite3_finalize(visit);
  const bool written = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return written;
}

struct Bench {
  std::filesystem::path file;
  std::unique_ptr<velmora::History> history;
  sqlite3* scan = nullptr;  // the baseline's own connection
};

Bench* bench = nullptr;

void RunIndex(benchmark::State& state, const std::string& typed) {
  std::size_t found = 0;
  for (auto _ : state) {
    found = bench->history->Search(typed, kShown).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}

void RunScan(benchmark::State& state, const std::string& typed) {
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(bench->scan,
                     "SELECT url, title FROM urls WHERE title LIKE ?1 OR url LIKE ?1 "
                     "ORDER BY visit_count + typed_count DESC, last_visit DESC LIMIT ?2",
                     -1, &query, nullptr);
  const std::string pattern = "%" + typed + "%";
  std::size_t found = 0;
  for (auto _ : state) {
    sqlite3_bind_text(query, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(query, 2, kShown);
    found = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++found;
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  state.counters["found"] = static_cast<double>(found);
}

// A page visited, then a key: the order of 100,000 entries is mended for the visit.
void RunAfterVisit(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    bench->history->Visit("https://www.bbc.example/weather/now-" + std::to_string(n % 50),
                          "Weather now", false, 1'800'000'000LL + n);
    ++n;
    benchmark::DoNotOptimize(bench->history->Search("weat", kShown));
  }
  bench->history->Flush();
}

// Until the entries are there: opened, checked and read on the store's thread (the caller's
// thread does not wait for it; Flush here does).
void RunOpen(benchmark::State& state) {
  for (auto _ : state) {
    velmora::History opened(bench->file);
    opened.Flush();
    benchmark::DoNotOptimize(opened.size());
  }
}

// What the thread that makes the history waits: the store made, the file not yet read.
void RunMake(benchmark::State& state) {
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    velmora::History made(bench->file);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    made.Flush();
  }
}

using velmora::bench::CollectingReporter;

void Row(const CollectingReporter& reporter, const std::string& typed) {
  const std::optional<double> index = reporter.Ms("index/" + typed);
  const std::optional<double> scan = reporter.Ms("like-scan/" + typed);
  if (!index || !scan) return;
  std::printf("%-10s %10.3f %10.3f %9.0fx  %s\n", typed.c_str(), *index, *scan, *scan / *index,
              *index <= kGoalMs ? "PASS" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  char pattern[] = "/tmp/velmora-completion-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path folder = pattern;
  Bench state;
  state.file = folder / "history.sqlite";
  if (!Fill(state.file)) {
    std::fprintf(stderr, "velmora_completion_bench: cannot fill %s\n", state.file.c_str());
    return 1;
  }
  state.history = std::make_unique<velmora::History>(state.file);
  state.history->Flush();
  sqlite3_open_v2(state.file.c_str(), &state.scan, SQLITE_OPEN_READONLY, nullptr);
  bench = &state;
  std::printf("history: %zu entries in %s\n", state.history->size(), state.file.c_str());

  std::vector<std::string> typed;
  for (const std::string word : kWords) {
    for (std::size_t n = 1; n <= word.size(); ++n) typed.push_back(word.substr(0, n));
  }
  typed.push_back(kNothing);
  for (const std::string& t : typed) {
    benchmark::RegisterBenchmark(("index/" + t).c_str(), [t](benchmark::State& s) {
      RunIndex(s, t);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("like-scan/" + t).c_str(), [t](benchmark::State& s) {
      RunScan(s, t);
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("index/after-a-visit", RunAfterVisit)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("open", RunOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("make", RunMake)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);

  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nPer key with %d entries (ms; goal %.0f ms per key)\n", kEntries, kGoalMs);
  std::printf("%-10s %10s %10s %10s  %s\n", "typed", "index", "LIKE scan", "ratio", "verdict");
  for (const std::string& t : typed) Row(reporter, t);
  if (const std::optional<double> after = reporter.Ms("index/after-a-visit")) {
    std::printf("%-10s %10.3f %10s %10s  %s\n", "visit+key", *after, "", "",
                *after <= kGoalMs ? "PASS" : "MISS");
  }
  if (const std::optional<double> open = reporter.Ms("open")) {
    std::printf("the history of %d entries opened and read (on its thread): %.0f ms\n", kEntries,
                *open);
  }
  if (const std::optional<double> made = reporter.Ms("make")) {
    std::printf("the history made, as the user interface waits for it: %.3f ms\n", *made);
  }
  sqlite3_close(state.scan);
  state.history.reset();
  std::filesystem::remove_all(folder);
  return 0;
}
