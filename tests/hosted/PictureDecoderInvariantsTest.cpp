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

// Inputs on which the fuzz target once broke the invariants or the memory bound.
TEST(PictureDecoderInvariants, WhatTheFuzzerFoundStaysMended) {
  const struct {
    const char* what;
    std::string input;  // the box's four bytes, then the picture's
  } rows[] = {
      {"a WebP whose header names a canvas of 264 x 9,175,936 (the WebP loader made it whole "
       "to tell its size: 7 GB)",
       std::string("\x9f\x0f\x9f\x0fRIFFVP8 WEBPVP8X\x0a\x00\x00\x00\x0c\x00\x00\x00\x07\x01\x00"
                   "\x7f\xff\x8b\x01\xba\xf6\x00\x00\x05          s> <\xff\xff\xff\x00\x00\xff"
                   "\xff"
                   "f:   ",
                   66)},
  };
  for (const auto& row : rows) EXPECT_EQ(CheckPictureDecoderInvariants(row.input), "") << row.what;
}

}  // namespace
}  // namespace velmora
