// What the targets that fuzz a file of the user's share: a folder of the process's own for the
// file, and the way a broken invariant ends the run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmora::fuzzing {

[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "*** invariant broken: %s\n", what.c_str());
  std::abort();
}

inline std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One folder for the process, emptied before each input: <prefix><pid>, in memory where there is
// a memory file system (SQLite syncs each commit to the disk). libFuzzer ends its workers without
// running exit handlers, so a new one removes the folders of workers that are gone.
inline std::filesystem::path EmptyFolder(const std::string& prefix) {
  static const std::filesystem::path folder = [&prefix] {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(prefix)) continue;
      const std::string pid = name.substr(prefix.size());
      if (!std::filesystem::exists("/proc/" + pid, error)) {
        std::filesystem::remove_all(entry.path(), error);
      }
    }
    const std::filesystem::path own = base / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(own, error);
    if (error) Broken("no temporary folder");
    return own;
  }();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::filesystem::remove_all(entry.path());
  }
  return folder;
}

// Writes the input as the file.
inline void WriteInput(const std::filesystem::path& file, const std::string& input) {
  std::ofstream out(file, std::ios::binary);
  out << input;
}

}  // namespace velmora::fuzzing
