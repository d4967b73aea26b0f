#include "analysis/MetaCharset.h"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Encodings.h"
#include "analysis/TextSearch.h"

namespace velmora {

namespace {

using text::IsAsciiBlank;

constexpr std::size_t kPrescanLength = 1024;

struct Attribute {
  std::string name;  // in lower case
  std::string value;
};

// The attribute that starts at `p` (blanks and "/" before it skipped), read the way the prescan
// reads it: names and unquoted or quoted values in lower case. Nothing when the tag ends there;
// `end` is set when the bytes run out first (the prescan then gives up).
std::optional<Attribute> NextAttribute(std::string_view bytes, std::size_t& p, bool& end) {
  const auto at = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : '\0'; };
  while (p < bytes.size() && (IsAsciiBlank(bytes[p]) || bytes[p] == '/')) ++p;
  if (p >= bytes.size()) {
    end = true;
    return std::nullopt;
  }
  if (bytes[p] == '>') return std::nullopt;
  Attribute attribute;
  // The name: up to "=" (not as its first byte), a blank, "/" or ">".
  for (;; ++p) {
    if (p >= bytes.size()) {
      end = true;
      return std::nullopt;
    }
    const char c = bytes[p];
    if (c == '=' && !attribute.name.empty()) break;
    if (IsAsciiBlank(c)) {
      while (p < bytes.size() && IsAsciiBlank(bytes[p])) ++p;
      if (at(p) != '=') {
        if (p >= bytes.size()) end = true;
        return end ? std::nullopt : std::optional(attribute);
      }
      break;
    }
    if (c == '/' || c == '>') return attribute;
    attribute.name.push_back(g_ascii_tolower(c));
  }
  ++p;  // the "="
  while (p < bytes.size() && IsAsciiBlank(bytes[p])) ++p;
  if (p >= bytes.size()) {
    end = true;
    return std::nullopt;
  }
  const char quote = bytes[p];
  if (quote == '"' || quote == '\'') {
    const std::size_t close = bytes.find(quote, p + 1);
    if (close == std::string_view::npos) {
      end = true;
      return std::nullopt;
    }
    for (std::size_t i = p + 1; i < close; ++i)
      attribute.value.push_back(g_ascii_tolower(bytes[i]));
    p = close + 1;
    return attribute;
  }
  if (quote == '>') return attribute;
  for (; p < bytes.size() && !IsAsciiBlank(bytes[p]) && bytes[p] != '>'; ++p) {
    attribute.value.push_back(g_ascii_tolower(bytes[p]));
  }
  if (p >= bytes.size()) {
    end = true;
    return std::nullopt;
  }
  return attribute;
}

// The encoding that the <meta> element whose attributes start at `p` names; "" when it names
// none. `end` as in NextAttribute.
std::string_view MetaEncoding(std::string_view bytes, std::size_t& p, bool& end) {
  std::vector<std::string> seen;
  bool gotPragma = false;
  enum class NeedPragma { Unknown, Yes, No } needPragma = NeedPragma::Unknown;
  std::string_view encoding;
  while (const std::optional<Attribute> attribute = NextAttribute(bytes, p, end)) {
    if (std::find(seen.begin(), seen.end(), attribute->name) != seen.end()) continue;
    seen.push_back(attribute->name);
    if (attribute->name == "http-equiv") {
      gotPragma = gotPragma || attribute->value == "content-type";
    } else if (attribute->name == "content" && encoding.empty()) {
      const std::string_view charset = CharsetOfContentType(attribute->value);
      if (!charset.empty()) {
        encoding = EncodingForLabel(charset);
        needPragma = NeedPragma::Yes;
      }
    } else if (attribute->name == "charset") {
      encoding = EncodingForLabel(attribute->value);
      needPragma = NeedPragma::No;
    }
  }
  if (end || needPragma == NeedPragma::Unknown || encoding.empty()) return {};
  if (needPragma == NeedPragma::Yes && !gotPragma) return {};
  // A page that names UTF-16 in itself cannot be UTF-16: its markup was readable as ASCII.
  if (encoding == kUtf16Le || encoding == kUtf16Be) return kUtf8;
  return encoding;
}

}  // namespace

std::string_view PrescanEncoding(std::string_view bytes) {
  bytes = bytes.substr(0, kPrescanLength);
  const auto startsWith = [&](std::size_t p, std::string_view s) {
    return text::StartsWithNoCase(bytes.substr(p), s);
  };
  const auto isLetter = [&](std::size_t p) {
    return p < bytes.size() && g_ascii_isalpha(bytes[p]);
  };
  std::size_t p = 0;
  while (p < bytes.size()) {
    bool end = false;
    if (startsWith(p, "<!--")) {
      const std::size_t close = bytes.find("-->", p + 2);  // "<!-->" is a whole comment
      if (close == std::string_view::npos) return {};
      p = close + 3;
      continue;
    }
    if (startsWith(p, "<meta") && p + 5 < bytes.size() &&
        (IsAsciiBlank(bytes[p + 5]) || bytes[p + 5] == '/')) {
      p += 6;
      const std::string_view encoding = MetaEncoding(bytes, p, end);
      if (!encoding.empty()) return encoding;
      if (end) return {};
    } else if ((bytes[p] == '<' && isLetter(p + 1)) || (startsWith(p, "</") && isLetter(p + 2))) {
      // Any other tag: its name, then its attributes, which may hold a ">" in quotes.
      while (p < bytes.size() && !IsAsciiBlank(bytes[p]) && bytes[p] != '>') ++p;
      while (NextAttribute(bytes, p, end)) {
      }
      if (end) return {};
    } else if (startsWith(p, "<!") || startsWith(p, "</") || startsWith(p, "<?")) {
      p = bytes.find('>', p + 1);
      if (p == std::string_view::npos) return {};
    }
    ++p;
  }
  return {};
}

}  // namespace velmora
