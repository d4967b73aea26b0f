#include "common/SetAside.h"

#include <fcntl.h>
#include <glib.h>
#include <stdio.h>

#include <cerrno>
#include <string>

namespace velmora {

namespace {

std::string Stamp() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_autofree gchar* text = g_date_time_format(now, "%Y%m%d-%H%M%S");
  return text != nullptr ? text : "unknown";
}

// Renames without replacing what is at `to`: two processes setting files aside at the same
// second never put one over the other.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system that cannot promise it: look first.
  std::error_code ignored;
  if (std::filesystem::exists(to, ignored)) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(from.c_str(), to.c_str());
}

}  // namespace

std::filesystem::path MoveAside(const std::filesystem::path& file, std::error_code& error) {
  error.clear();
  const std::string base = file.string() + ".damaged-" + Stamp();
  for (int n = 0; n < 100; ++n) {
    std::filesystem::path aside = n == 0 ? base : base + "-" + std::to_string(n);
    if (RenameNoReplace(file, aside) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != ENOENT) error = {errno, std::generic_category()};
    return {};
  }
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

}  // namespace velmora
