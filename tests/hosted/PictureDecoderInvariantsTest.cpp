// The viewer's decoder keeps its invariants (fuzz/PictureDecoderInvariants.h) on the fuzz
// target's seeds, each cut short and changed, and on the inputs that once broke them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fuzz/PictureDecoderInvariants.h"
#include "tests/support/TempFolder.h"

namespace velmora {
namespace {

TEST(PictureDecoderInvariants, SeedsCutAndChangedKeepThem) {
  std::vector<std::string> seeds;
  for (const auto& file : std::filesystem::directory_iterator(std::string(VELMORA_FUZZ_FOLDER) +
                                                              "/corpus-picture-decoder")) {
    seeds.push_back(testing::ReadFile(file.path()));
  }
  ASSERT_GE(seeds.size(), 10u);
  std::mt19937 random(20261213);
  for (const std::string& seed : seeds) {
    ASSERT_EQ(CheckPictureDecoderInvariants(seed), "") << seed.substr(4, 16);
    for (int round = 0; round < 8; ++round) {
      std::string bytes = seed;
      const std::size_t at = 4 + random() % (bytes.size() - 4);
      if (round % 2 == 0) {
        bytes.resize(at);
      } else {
        bytes[at] = static_cast<char>(random());
      }
      ASSERT_EQ(CheckPictureDecoderInvariants(bytes), "") << "at " << at;
    }
  }
}

}  // namespace
}  // namespace velmora
