#include "common/SetAside.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

// How many names with "-N" are tried after the dated one.
constexpr int kNames = 100;

// The local date and time as it goes into a name: "20261213-140512".
std::string Stamp() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_autofree gchar* text = g_date_time_format(now, "%Y%m%d-%H%M%S");
  return text != nullptr ? text : "unknown";
}

}  // namespace

SetAsideResult SetFileAside(const std::filesystem::path& file,
                            std::initializer_list<std::string_view> companions) {
  const std::string base = file.string() + ".damaged-" + Stamp();
  for (int n = 0; n < kNames; ++n) {
    std::filesystem::path aside = n == 0 ? base : base + "-" + std::to_string(n);
    std::error_code error;
    // symlink_status: a dangling link takes the name as well as a file does.
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) continue;
    if (std::rename(file.c_str(), aside.c_str()) != 0) {
      if (errno == ENOENT) return {SetAsideResult::Outcome::kGone, {}, {}};
      return {SetAsideResult::Outcome::kFailed, {}, std::strerror(errno)};
    }
    for (std::string_view suffix : companions) {
      const std::string companion = file.string() + std::string(suffix);
      if (std::filesystem::exists(companion, error)) {
        std::rename(companion.c_str(), (aside.string() + std::string(suffix)).c_str());
      }
    }
    return {SetAsideResult::Outcome::kMoved, std::move(aside), {}};
  }
  return {SetAsideResult::Outcome::kNoFreeName, {}, {}};
}

}  // namespace velmora
