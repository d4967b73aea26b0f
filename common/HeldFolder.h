// A folder made for one run alone (the work folder of a window beside the first, or of a private
// window), held by that run for as long as it keeps it: the run keeps a lock on the folder, and
// the kernel lets the lock go when the run ends, however it ends. A folder that a crashed run left
// behind is then known as no run's, and the next run removes it (RemoveAbandoned).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace velmora {

class HeldFolder {
 public:
  HeldFolder() = default;
  // Makes a new folder named after `pattern` (its name ends in XXXXXX, which becomes unique) and
  // holds it. Empty (Path() empty) when none could be made.
  explicit HeldFolder(const std::filesystem::path& pattern);
  // Lets the folder go and removes it with all it holds.
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  const std::filesystem::path& Path() const noexcept { return path_; }

  // Removes each folder in `parent` whose name begins with `prefix` and that no run holds, when
  // it was last changed at least `age` seconds ago (a folder another run has only just made is
  // left to it). Returns how many it removed.
  static std::size_t RemoveAbandoned(const std::filesystem::path& parent, std::string_view prefix,
                                     int age = 60);

 private:
  void Release() noexcept;

  std::filesystem::path path_;
  int lock_ = -1;
};

}  // namespace velmora
