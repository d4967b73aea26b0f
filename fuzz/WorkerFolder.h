// The folder of one fuzzing worker for the files its inputs become: "<prefix><pid>", in memory
// where there is a memory file system. libFuzzer ends its workers without running exit handlers,
// so a new one removes the folders of workers that are gone.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

inline std::filesystem::path WorkerFolder(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    if (!std::filesystem::exists("/proc/" + name.substr(prefix.size()), error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }
  return base / (std::string(prefix) + std::to_string(::getpid()));
}

}  // namespace velmora
