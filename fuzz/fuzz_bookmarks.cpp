// libFuzzer target: the bookmarks file is the user's, and anything may be in it. Each input
// becomes that file; the store opens it, lists, adds, edits and removes, and the invariants of
// BookmarkInvariants.h hold. A broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/BookmarkInvariants.h"

namespace {

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "*** invariant broken: %s\n", what.c_str());
  std::abort();
}

// One folder for the process, emptied before each input: fuzz-bookmarks-<pid>, in memory where
// there is a memory file system. libFuzzer ends its workers without running exit handlers, so a
// new one removes the folders of workers that are gone.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with("fuzz-bookmarks-")) continue;
      const std::string pid = name.substr(std::string_view("fuzz-bookmarks-").size());
      if (!std::filesystem::exists("/proc/" + pid, error)) {
        std::filesystem::remove_all(entry.path(), error);
      }
    }
    const std::filesystem::path own = base / ("fuzz-bookmarks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(own, error);
    if (error) Broken("no temporary folder");
    return own;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& folder = Folder();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::filesystem::remove_all(entry.path());
  }
  const std::string broken = velmora::CheckBookmarkInvariants(
      std::string_view(reinterpret_cast<const char*>(data), size), folder);
  if (!broken.empty()) Broken(broken);
  return 0;
}
