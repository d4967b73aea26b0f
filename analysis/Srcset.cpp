/*
 * Reads a srcset attribute into its candidates. ParseSrcset splits the string into URLs, each with
 * its list of descriptors, and hands each list to ReadDescriptors, which fills in the width or
 * density and rejects lists it cannot read. A rejected candidate is dropped, and parsing goes on
 * with the next one.
 */
#include "analysis/Srcset.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "analysis/TextSearch.h"

namespace velmora {

namespace {

using text::npos;

// Takes at most 9 digits, so the value stays below 10^9 and fits the int that the width is cast
// to. An empty string, a sign or any non-digit gives nullopt.
std::optional<std::uint64_t> ParseDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!g_ascii_isdigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Reads one descriptor list ("800w", "2x", "800w 600h"); false when it cannot be read.
bool ReadDescriptors(const std::vector<std::string_view>& descriptors, SrcsetCandidate& out) {
  bool haveWidth = false, haveDensity = false, haveHeight = false;
  for (std::string_view d : descriptors) {
    // Each descriptor has at least one character, because ParseSrcset only pushes runs that are
    // not empty. Its last character is the unit and the rest is the number.
    const char unit = d.back();
    const std::string_view number = d.substr(0, d.size() - 1);
    // A width may appear only once and never with a density. A density excludes every other
    // descriptor. A height may appear only once and never with a density. So "2x 800w" fails when
    // it reaches "800w".
    if (unit == 'w' && !haveWidth && !haveDensity) {
      const auto width = ParseDigits(number);
      if (!width || *width == 0) return false;
      out.width = static_cast<int>(*width);
      haveWidth = true;
    } else if (unit == 'x' && !haveWidth && !haveDensity && !haveHeight) {
      // The copy gives g_ascii_strtod a NUL-terminated string. The check below needs the whole
      // number consumed, and !(density >= 0) rejects both negative values and NaN.
      const std::string copy(number);
      char* end = nullptr;
      const double density = g_ascii_strtod(copy.c_str(), &end);
      if (copy.empty() || end != copy.c_str() + copy.size() || !(density >= 0)) return false;
      out.density = density;
      haveDensity = true;
    } else if (unit == 'h' && !haveHeight && !haveDensity) {
      // A height is only checked for validity; its value is not stored.
      if (!ParseDigits(number)) return false;
      haveHeight = true;
    } else {
      return false;
    }
  }
  // A height alone fails: "600h" gives false, while "800w 600h" gives true.
  return !haveHeight || haveWidth;
}

}  // namespace

std::vector<SrcsetCandidate> ParseSrcset(std::string_view s) {
  std::vector<SrcsetCandidate> candidates;
  std::size_t i = 0;
  for (;;) {
    // Blanks and commas between candidates.
    while (i < s.size() && (text::IsAsciiBlank(s[i]) || s[i] == ',')) ++i;
    if (i >= s.size()) break;
    const std::size_t urlStart = i;
    while (i < s.size() && !text::IsAsciiBlank(s[i])) ++i;
    std::string_view url = s.substr(urlStart, i - urlStart);
    std::vector<std::string_view> descriptors;
    // The URL runs up to the first blank, so commas can end up inside it. With "a.png, b.png 2x",
    // the first URL is "a.png,", which loses its comma and gets no descriptors. "b.png" with "2x"
    // then follows as the next candidate.
    if (url.back() == ',') {
      // A URL that ends with "," has no descriptors.
      while (!url.empty() && url.back() == ',') url.remove_suffix(1);
    } else {
      // Descriptors up to the next "," that is not inside parentheses.
      std::size_t start = npos;
      bool inParens = false;
      // A comma inside parentheses does not end the list. A comma outside them ends it, and i
      // steps past that comma.
      for (; i < s.size(); ++i) {
        const char c = s[i];
        if (inParens) {
          if (c == ')') inParens = false;
          continue;
        }
        if (c == ',' || text::IsAsciiBlank(c)) {
          if (start != npos) descriptors.push_back(s.substr(start, i - start));
          start = npos;
          if (c == ',') {
            ++i;
            break;
          }
          continue;
        }
        if (c == '(') inParens = true;
        if (start == npos) start = i;
      }
      // Pushes the last descriptor when the string ends without a comma or blank after it.
      if (start != npos) descriptors.push_back(s.substr(start, std::min(i, s.size()) - start));
    }
    if (url.empty()) continue;
    // These defaults mean a candidate without descriptors keeps width 0 and density 1.
    SrcsetCandidate candidate{std::string(url), 0, 1};
    if (ReadDescriptors(descriptors, candidate)) candidates.push_back(std::move(candidate));
  }
  return candidates;
}

}  // namespace velmora
