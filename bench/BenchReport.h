// What the benchmarks print after their runs: each benchmark's time kept by its name as the
// console reports it, and the words of the tables of ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::bench {

// The console's report as usual, and each benchmark's time (adjusted real time, in its unit) kept
// by the name it was registered with: its `aggregate` row ("min", "median") when it runs
// repeated, else its one run.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(std::string aggregate = "", OutputOptions options = OO_Defaults)
      : ConsoleReporter(options), aggregate_(std::move(aggregate)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool kept = aggregate_.empty()
                            ? run.run_type == Run::RT_Iteration
                            : run.run_type == Run::RT_Aggregate && run.aggregate_name == aggregate_;
      if (kept) ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> Ms(const std::string& name) const {
    const auto it = ms_.find(name);
    return it != ms_.end() ? std::optional<double>(it->second) : std::nullopt;
  }

 private:
  std::string aggregate_;
  std::map<std::string, double> ms_;
};

inline const char* Verdict(std::optional<double> value, double goal) {
  if (!value) return "MISS (no result)";
  return *value <= goal ? "PASS" : "MISS";
}

inline std::string Format(std::optional<double> value, const char* format) {
  if (!value) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, *value);
  return buffer;
}

inline std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

}  // namespace velmora::bench
