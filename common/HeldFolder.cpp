#include "common/HeldFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// An open descriptor of the folder `path` with `operation` (LOCK_SH or LOCK_EX, without waiting)
// taken on it; -1 when the folder cannot be opened or another holds it.
int LockFolder(const fs::path& path, int operation) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (flock(fd, operation | LOCK_NB) == 0) return fd;
  close(fd);
  return -1;
}

}  // namespace

HeldFolder::HeldFolder(const fs::path& pattern) {
  std::error_code ignored;  // a parent that cannot be made fails mkdtemp below
  fs::create_directories(pattern.parent_path(), ignored);
  std::string path = pattern.string();
  if (::mkdtemp(path.data()) == nullptr) return;
  path_ = path;
  // Held from the moment it is made; without a lock the folder still works, but a crash leaves
  // it to the next run's sweep once it is old.
  lock_ = LockFolder(path_, LOCK_SH);
}

HeldFolder::~HeldFolder() {
  Release();
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), lock_(std::exchange(other.lock_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::exchange(other.path_, {});
    lock_ = std::exchange(other.lock_, -1);
  }
  return *this;
}

void HeldFolder::Release() noexcept {
  if (!path_.empty()) {
    std::error_code ignored;  // what cannot be removed stays for the next run's sweep
    fs::remove_all(path_, ignored);
    path_.clear();
  }
  if (lock_ >= 0) close(lock_);
  lock_ = -1;
}

std::size_t HeldFolder::RemoveAbandoned(const fs::path& parent, std::string_view prefix, int age) {
  std::size_t removed = 0;
  std::error_code error;
  const auto oldest = fs::file_time_type::clock::now() - std::chrono::seconds(age);
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code ignored;
    if (!path.filename().string().starts_with(prefix) || !it->is_directory(ignored) ||
        it->is_symlink(ignored) || fs::last_write_time(path, ignored) > oldest) {
      continue;
    }
    const int fd = LockFolder(path, LOCK_EX);
    if (fd < 0) continue;  // a run holds it
    if (fs::remove_all(path, ignored) != static_cast<std::uintmax_t>(-1) && !ignored) ++removed;
    close(fd);
  }
  return removed;
}

}  // namespace velmora
