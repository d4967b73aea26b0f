/*
 * Searches and compares bytes with ASCII-only case folding, and provides a few small string
 * helpers. FindNoCase is the core search: StartsWithNoCase and EndsWithNoCase compare through
 * SameNoCase, and ReplaceAllNoCase calls FindNoCase repeatedly. FindLineBreak finds a CR or LF,
 * and LineBreakLength then says how far to step past it.
 */
#include "analysis/TextSearch.h"

#include <algorithm>
#include <cstring>

namespace velmora::text {

namespace {

// Compares b.size() bytes starting at a. The caller must make sure that many bytes exist at a.
bool SameNoCase(const char* a, std::string_view b) noexcept {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsAsciiLetter(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::size_t FindNoCase(std::string_view haystack, std::string_view needle,
                       std::size_t from) noexcept {
  // An empty needle matches at from itself, as long as from is not past the end.
  if (needle.empty()) return from <= haystack.size() ? from : npos;
  if (from >= haystack.size() || haystack.size() - from < needle.size()) return npos;
  const char* const begin = haystack.data();
  const char* const last = begin + (haystack.size() - needle.size());  // last possible start

  // A character without case ("<" of "<img", "=" of "src=") is found with memchr; the rest of
  // the needle is then compared around it.
  std::size_t anchor = 0;
  while (anchor < needle.size() && IsAsciiLetter(needle[anchor])) ++anchor;
  if (anchor < needle.size()) {
    const char key = needle[anchor];
    const char* p = begin + from + anchor;
    // The last place the key can appear while a whole needle still fits before the end.
    const char* const lastKey = last + anchor;
    while (p <= lastKey) {
      const void* hit = std::memchr(p, key, static_cast<std::size_t>(lastKey - p) + 1);
      if (hit == nullptr) return npos;
      // Because p starts at from + anchor, start is never before from.
      const char* start = static_cast<const char*>(hit) - anchor;
      if (SameNoCase(start, needle)) return static_cast<std::size_t>(start - begin);
      p = static_cast<const char*>(hit) + 1;
    }
    return npos;
  }
  // A needle of letters only ("license"): its first letter is found with memchr in each case,
  // the nearer of the two hits compared first.
  const char lower = AsciiLower(needle.front());
  const char upper = static_cast<char>(lower - 'a' + 'A');
  const auto next = [last](const char* p, char c) {
    return p > last ? nullptr
                    : static_cast<const char*>(
                          std::memchr(p, c, static_cast<std::size_t>(last - p) + 1));
  };
  const char* atLower = next(begin + from, lower);
  const char* atUpper = next(begin + from, upper);
  while (atLower != nullptr || atUpper != nullptr) {
    // The nearer of the two hits is tested first, so the match returned is the leftmost one. After
    // a test, only that hit moves forward.
    const bool lowerFirst = atUpper == nullptr || (atLower != nullptr && atLower < atUpper);
    const char*& hit = lowerFirst ? atLower : atUpper;
    if (SameNoCase(hit, needle)) return static_cast<std::size_t>(hit - begin);
    hit = next(hit + 1, lowerFirst ? lower : upper);
  }
  return npos;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) noexcept {
  return s.size() >= prefix.size() && SameNoCase(s.data(), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) noexcept {
  return s.size() >= suffix.size() && SameNoCase(s.data() + (s.size() - suffix.size()), suffix);
}

std::string AsciiLowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string ReplaceAllNoCase(std::string_view s, std::string_view needle,
                             std::string_view replacement) {
  std::string out;
  // An empty needle returns the input unchanged.
  std::size_t pos = needle.empty() ? npos : FindNoCase(s, needle);
  if (pos == npos) return std::string(s);
  out.reserve(s.size());
  std::size_t done = 0;
  while (pos != npos) {
    out.append(s.substr(done, pos - done));
    out.append(replacement);
    // The search resumes after the replaced text, so matches never overlap: replacing "aa" with
    // "b" in "aaa" gives "ba".
    done = pos + needle.size();
    pos = FindNoCase(s, needle, done);
  }
  out.append(s.substr(done));
  return out;
}

std::string RemoveChar(std::string_view s, char c) {
  std::string out(s);
  std::erase(out, c);
  return out;
}

std::size_t FindLineBreak(std::string_view s, std::size_t from) noexcept {
  // When find_first_of finds nothing it returns npos, and min turns that into s.size().
  return std::min(s.find_first_of("\r\n", from), s.size());
}

std::size_t LineBreakLength(std::string_view s, std::size_t pos) noexcept {
  // Returns 0 when pos is at or past the end, or when no break starts at pos.
  if (pos >= s.size()) return 0;
  if (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n') return 2;
  return (s[pos] == '\r' || s[pos] == '\n') ? 1 : 0;
}

std::string_view TrimAsciiBlanks(std::string_view s) noexcept {
  while (!s.empty() && IsAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace velmora::text
