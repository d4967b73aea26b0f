// Folders made for one run alone: removed when the run lets them go, held while it lives, and
// found and removed by the next run when the run that made them ended without a word (a crash).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/HeldFolder.h"
#include "tests/support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Dates the folder an hour back, as a folder left by a run long gone would be.
void MakeOld(const fs::path& folder) {
  fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// A folder made by another process that is then killed: its lock goes with it, its folder stays.
fs::path FolderOfAKilledRun(const fs::path& pattern) {
  int pipe_[2];
  if (pipe(pipe_) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    HeldFolder folder(pattern);
    const std::string path = folder.Path().string() + "\n";
    (void)!write(pipe_[1], path.data(), path.size());
    pause();  // until killed: the folder is never removed
    _exit(0);
  }
  close(pipe_[1]);
  std::string path;
  char c = 0;
  while (read(pipe_[0], &c, 1) == 1 && c != '\n') path += c;
  close(pipe_[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return path;
}

TEST(HeldFolder, ARunsFolderGoesWithItAndOnlyAbandonedOnesAreSweptAway) {
  const testing::TempFolder parent;
  const fs::path pattern = parent.path() / "Velmora-window-XXXXXX";

  // Let go normally: removed with what it holds.
  fs::path gone;
  {
    HeldFolder folder(pattern);
    gone = folder.Path();
    ASSERT_FALSE(gone.empty());
    testing::WriteFile(gone / "source.htm", "x");
  }
  EXPECT_FALSE(fs::exists(gone));

  HeldFolder held(pattern);
  MakeOld(held.Path());
  const fs::path killed = FolderOfAKilledRun(pattern);
  ASSERT_TRUE(fs::is_directory(killed));
  testing::WriteFile(killed / "source.htm", "x");
  MakeOld(killed);
  const fs::path young = parent.path() / "Velmora-window-young1";  // just made by another run
  fs::create_directory(young);
  const fs::path other = parent.path() / "Velmora";  // the first window's folder
  fs::create_directory(other);
  MakeOld(other);
  const fs::path outside = parent.path() / "elsewhere";
  fs::create_directory(outside);
  const fs::path link = parent.path() / "Velmora-window-link00";
  fs::create_directory_symlink(outside, link);

  EXPECT_EQ(HeldFolder::RemoveAbandoned(parent.path(), "Velmora-window-"), 1u);
  const struct {
    const char* what;
    fs::path path;
    bool stays;
  } expected[] = {
      {"a folder a run holds", held.Path(), true}, {"the folder of a killed run", killed, false},
      {"a folder just made", young, true},         {"a folder of another name", other, true},
      {"a link, never followed", outside, true},
  };
  for (const auto& e : expected) EXPECT_EQ(fs::exists(e.path), e.stays) << e.what;
}

}  // namespace
}  // namespace velmora
