// The candidates of a srcset, read as a browser reads them, through a table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/Srcset.h"

namespace velmora {
namespace {

// "URL 800w" or "URL 2x" per candidate, in order.
std::vector<std::string> Candidates(std::string_view srcset) {
  // Each candidate prints its width when that is positive and its density otherwise, so a
  // candidate with no descriptor shows as density 1 ("a.jpg" becomes "a.jpg 1x"), and a height
  // given beside a width never shows.
  std::vector<std::string> out;
  for (const SrcsetCandidate& c : ParseSrcset(srcset)) {
    std::ostringstream text;
    text << c.url << ' ';
    if (c.width > 0) {
      text << c.width << 'w';
    } else {
      text << c.density << 'x';
    }
    out.push_back(text.str());
  }
  return out;
}

TEST(ParseSrcset, Table) {
  // The string holds a comma after "base64", so the case built from it checks that a data: URL is
  // not split at that comma.
  const std::string inlinePicture = "data:image/png;base64,iVBORw0KGgo=";
  // `what` is streamed into each failure message to name the case that failed.
  const struct {
    const char* what;
    std::string srcset;
    std::vector<std::string> expected;
  } cases[] = {
      // Descriptors.
      {"widths", "a.jpg 300w, b.jpg 900w", {"a.jpg 300w", "b.jpg 900w"}},
      {"densities, also fractions",
       "a.jpg 1x, b.jpg 1.5x, c.jpg 2x",
       {"a.jpg 1x", "b.jpg 1.5x", "c.jpg 2x"}},
      {"no descriptor is 1x", "a.jpg", {"a.jpg 1x"}},
      {"a width with a height", "a.jpg 800w 600h", {"a.jpg 800w"}},
      {"unreadable descriptors drop their candidate",
       "a.jpg 2q, b.jpg 0w, c.jpg -1x, d.jpg x, e.jpg 600h, f.jpg 2x 800w, g.jpg 1x 2x, h.jpg 3x",
       {"h.jpg 3x"}},
      {"a width of ten digits is unreadable",
       "a.jpg 1234567890w, b.jpg 123456789w",
       {"b.jpg 123456789w"}},
      // Commas.
      {"commas inside a URL", "x,1.jpg 1x, y.jpg 2q, z.jpg 3x", {"x,1.jpg 1x", "z.jpg 3x"}},
      {"a URL that ends in commas has no descriptor", "a.jpg,, b.jpg 2x", {"a.jpg 1x", "b.jpg 2x"}},
      {"no blank after a comma", "a.jpg 1x,b.jpg 2x", {"a.jpg 1x", "b.jpg 2x"}},
      {"a comma inside parentheses ends no candidate", "a.jpg (x, y), b.jpg 2x", {"b.jpg 2x"}},
      // data: URLs.
      {"a data: URL keeps its comma",
       inlinePicture + " 1x, b.png 2x",
       {inlinePicture + " 1x", "b.png 2x"}},
      // Blanks.
      {"blanks of every kind around URLs and descriptors",
       "\n\t a.jpg \n 2x ,\r\nb.jpg\f800w ",
       {"a.jpg 2x", "b.jpg 800w"}},
      // Malformed input.
      {"nothing", "", {}},
      {"only commas and blanks", " , ,, ", {}},
      {"an open parenthesis that never closes", "a.jpg (2x, b.jpg 3x", {}},
      {"a descriptor with no URL after the last comma", "a.jpg 1x, ", {"a.jpg 1x"}},
  };
  // Whole vectors are compared, so order, count and dropped candidates all matter; in the
  // unreadable-descriptors case only "h.jpg 3x" survives, each other candidate having a bad, zero,
  // negative, missing, lone-height, mixed or repeated descriptor.
  for (const auto& c : cases) EXPECT_EQ(Candidates(c.srcset), c.expected) << c.what;
}

}  // namespace
}  // namespace velmora
