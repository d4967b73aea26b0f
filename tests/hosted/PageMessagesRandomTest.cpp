// A short random pass over the readers of the page's messages inside the ordinary run: the fuzz
// targets' seeds with escapes, brackets, quotes and comments put in, pieces taken out and the
// text cut short, every one checked with the fuzz targets' invariants.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/MessageInvariants.h"

namespace velmora {
namespace {

// Reads every file in the folder as raw bytes; directory_iterator gives no fixed order, so which
// seed a given draw picks can differ between file systems.
std::vector<std::string> Seeds(const std::filesystem::path& folder) {
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return seeds;
}

TEST(PageMessages, MutatedSeedsKeepTheReadersInvariants) {
  const std::filesystem::path fuzz = VELMORA_FUZZ_FOLDER;
  // Each reader is paired with its own corpus; its check returns an empty string when the
  // invariants hold and a description otherwise.
  const struct {
    std::vector<std::string> seeds;
    std::string (*check)(std::string_view);
  } readers[] = {{Seeds(fuzz / "corpus-page-read"), CheckPageReadInvariants},
                 {Seeds(fuzz / "corpus-picture-channel"), CheckPictureMessageInvariants}};
  // Pieces that break a reader's assumptions: lone and cut-short escapes, raw bytes that are not
  // valid UTF-8, structural characters, odd numbers and fragments of record keys.
  static const std::string kPieces[] = {"\\ud800",
                                        "\\udc00",
                                        "\\ud83d\\ude00",
                                        "\\u00",
                                        "\\200",
                                        "\\\\",
                                        "\\",
                                        "\"",
                                        "'",
                                        "/*",
                                        "*/",
                                        "[",
                                        "]",
                                        "{",
                                        "}",
                                        ",",
                                        ":",
                                        "\xff",
                                        "\xed\xa0\x80",
                                        "1e999",
                                        "-0",
                                        "null",
                                        "true",
                                        "\"t\":",
                                        "\"c\":[{",
                                        "\"a\":[\"x\","};
  // A fixed seed makes std::mt19937 draw the same sequence on every run, so a failing round can be
  // repeated.
  std::mt19937 random(20261213);
  // Uniform in [0, size - 1]; a size of 0 would wrap to the largest value, which is why the seeds
  // are asserted non-empty and the edit loop stops on empty text.
  const auto pick = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  for (const auto& [seeds, check] : readers) {
    ASSERT_FALSE(seeds.empty());
    for (int round = 0; round < 4000; ++round) {
      std::string text = seeds[pick(seeds.size())];
      // One to four edits; the loop ends early when an edit empties the text, since pick(0) must
      // not be called.
      for (std::size_t edits = 1 + pick(4); edits > 0 && !text.empty(); --edits) {
        const std::size_t at = pick(text.size());
        // Of the eight outcomes, six insert a piece, one erases 1 to 12 bytes (std::string::erase
        // stops at the end) and one cuts the text at `at`; with `at` 0 the cut leaves nothing.
        const std::size_t what = pick(8);
        if (what < 6) {
          text.insert(at, kPieces[pick(std::size(kPieces))]);
        } else if (what == 6) {
          text.erase(at, 1 + pick(12));
        } else {
          text.resize(at);
        }
      }
      // The message names the round and the mutated text so the failing input can be saved as a
      // new seed.
      ASSERT_EQ(check(text), "") << "round " << round << ": " << text;
    }
  }
}

}  // namespace
}  // namespace velmora
