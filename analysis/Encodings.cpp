/*
 * Maps encoding labels to the names browsers use, and finds the encoding a page declares in its
 * first bytes. A fixed table pairs each encoding with its browser name, iconv name, code-unit size
 * and irregular labels. EncodingForLabel searches those labels first, then reads the iso-8859 and
 * windows-125N spellings by pattern. PrescanEncoding walks up to 1024 bytes, skipping comments and
 * other tags, and hands each <meta> to MetaEncoding. MetaEncoding reads attributes through
 * NextAttribute and uses CharsetOfContentType for a content value. Results are views of static
 * names, or, for CharsetOfContentType, of its input; "" means none.
 */
#include "analysis/Encodings.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/TextSearch.h"

namespace velmora {

namespace {

using text::IsAsciiBlank;

// The encodings this reader knows, with the labels that follow no pattern; "iso-8859-N",
// "iso8859-N", "iso_8859-N", "iso8859N", "windows-125N", "cp125N" and "x-cp125N" are read in
// EncodingForLabel.
constexpr Encoding kEncodings[] = {
    {kUtf8, nullptr, 1, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {kWindows1252, nullptr, 1,
     "ansi_x3.4-1968 ascii cp819 csisolatin1 ibm819 iso-ir-100 l1 latin1 us-ascii"},
    {kUtf16Le, "UTF-16LE", 2,
     "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {kUtf16Be, "UTF-16BE", 2, "unicodefffe utf-16be"},
    {"IBM866", "IBM866", 1, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "ISO-8859-2", 1, "csisolatin2 iso-ir-101 l2 latin2"},
    {"ISO-8859-3", "ISO-8859-3", 1, "csisolatin3 iso-ir-109 l3 latin3"},
    {"ISO-8859-4", "ISO-8859-4", 1, "csisolatin4 iso-ir-110 l4 latin4"},
    {"ISO-8859-5", "ISO-8859-5", 1, "csisolatincyrillic cyrillic iso-ir-144"},
    {"ISO-8859-6", "ISO-8859-6", 1,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-ir-127"},
    {"ISO-8859-7", "ISO-8859-7", 1,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-ir-126 sun_eu_greek"},
    {"ISO-8859-8", "ISO-8859-8", 1, "csiso88598e csisolatinhebrew hebrew iso-ir-138 visual"},
    {"ISO-8859-8-I", "ISO-8859-8", 1, "csiso88598i logical"},
    {"ISO-8859-10", "ISO-8859-10", 1, "csisolatin6 iso-ir-157 l6 latin6"},
    {"ISO-8859-13", "ISO-8859-13", 1, ""},
    {"ISO-8859-14", "ISO-8859-14", 1, ""},
    {"ISO-8859-15", "ISO-8859-15", 1, "csisolatin9 l9"},
    {"ISO-8859-16", "ISO-8859-16", 1, ""},
    {"KOI8-R", "KOI8-R", 1, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "KOI8-U", 1, "koi8-ru koi8-u"},
    {"macintosh", "MACINTOSH", 1, "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "CP874", 1, "dos-874 tis-620 windows-874"},
    {"windows-1250", "CP1250", 1, ""},
    {"windows-1251", "CP1251", 1, ""},
    {"windows-1253", "CP1253", 1, ""},
    {"windows-1254", "CP1254", 1, "csisolatin5 iso-ir-148 l5 latin5"},
    {"windows-1255", "CP1255", 1, ""},
    {"windows-1256", "CP1256", 1, ""},
    {"windows-1257", "CP1257", 1, ""},
    {"windows-1258", "CP1258", 1, ""},
    {"GBK", "GB18030", 1,
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "GB18030", 1, "gb18030"},
    {"Big5", "BIG5-HKSCS", 1, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "EUC-JP", 1, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "ISO-2022-JP", 1, "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "CP932", 1,
     "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "CP949", 1,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
};

// The number at the start of `s` and what follows it; nothing when it does not start with one.
std::optional<std::pair<int, std::string_view>> LeadingNumber(std::string_view s) {
  int number = 0;
  // from_chars stops at the first non-digit. For example, "8-i" gives 8 with rest "-i". A number
  // too large for int fails with result_out_of_range, and so gives nothing.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), number);
  if (error != std::errc() || end == s.data()) return std::nullopt;
  return std::pair{number, s.substr(static_cast<std::size_t>(end - s.data()))};
}

// "iso-8859-N" and its spellings; "" when `label` is none of them.
std::string_view IsoEncoding(std::string_view label) {
  // "iso8859-" is listed before "iso8859" so that "iso8859-2" matches the longer prefix. The
  // shorter one would leave "-2" to be read as a number.
  static constexpr std::string_view kPrefixes[] = {"iso-8859-", "iso8859-", "iso_8859-", "iso8859"};
  for (const std::string_view prefix : kPrefixes) {
    if (!label.starts_with(prefix)) continue;
    // The first prefix that matches decides the result; no later prefix is tried, even when this
    // one fails.
    const auto number = LeadingNumber(label.substr(prefix.size()));
    if (!number) return {};
    const auto [n, rest] = *number;
    // iso_8859-N:YEAR; -e and -i of the Arabic and Hebrew parts.
    const bool year =
        prefix == "iso_8859-" && rest.starts_with(':') && LeadingNumber(rest.substr(1));
    // For example, "iso-8859-6-e" and "iso-8859-8-i" are accepted; "iso-8859-2-e" is not.
    const bool direction = (n == 6 || n == 8) && (rest == "-e" || rest == "-i");
    if (!rest.empty() && !year && !direction) return {};
    // Only 8 with "-i" gets its own encoding; 6-e, 6-i and 8-e fall to the plain number below.
    if (n == 8 && rest == "-i") return "ISO-8859-8-I";
    switch (n) {
      case 1:
        return kWindows1252;
      case 9:
        return "windows-1254";
      case 11:
        return "windows-874";
      case 12:
        return {};
      default:
        break;
    }
    // Any other number is looked up by its canonical name, so one with no table entry, such as 17,
    // gives "".
    const Encoding* encoding = FindEncoding("ISO-8859-" + std::to_string(n));
    return encoding ? encoding->name : std::string_view();
  }
  return {};
}

// "windows-125N", "cp125N", "x-cp125N"; "" when `label` is none of them.
std::string_view WindowsEncoding(std::string_view label) {
  static constexpr std::string_view kPrefixes[] = {"windows-", "x-cp", "cp"};
  for (const std::string_view prefix : kPrefixes) {
    if (!label.starts_with(prefix)) continue;
    const std::string_view number = label.substr(prefix.size());
    // The part after the prefix must be exactly "1250" to "1258". For example, "cp1252" looks up
    // windows-1252, while "cp12520" and "cp1259" give "".
    if (number.size() != 4 || !number.starts_with("125") || number[3] < '0' || number[3] > '8') {
      return {};
    }
    const Encoding* encoding = FindEncoding("windows-" + std::string(number));
    return encoding ? encoding->name : std::string_view();
  }
  return {};
}

constexpr std::size_t kPrescanLength = 1024;

struct Attribute {
  std::string name;  // in lower case
  std::string value;
};

// The attribute that starts at `p` (blanks and "/" before it skipped), read the way the prescan
// reads it: names and unquoted or quoted values in lower case. Nothing when the tag ends there;
// `end` is set when the bytes run out first (the prescan then gives up).
std::optional<Attribute> NextAttribute(std::string_view bytes, std::size_t& p, bool& end) {
  // Reads '\0' past the end, so peeks need no bounds check.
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
    // An '=' as the first byte is kept as part of the name, so "=a=b" has the name "=a" and the
    // value "b".
    if (c == '=' && !attribute.name.empty()) break;
    if (IsAsciiBlank(c)) {
      while (p < bytes.size() && IsAsciiBlank(bytes[p])) ++p;
      // Blanks after a name not followed by '=' end a valueless attribute. p is left at the next
      // attribute, or end is set when the bytes ran out.
      if (at(p) != '=') {
        if (p >= bytes.size()) end = true;
        return end ? std::nullopt : std::optional(attribute);
      }
      break;
    }
    // p is left on the '/' or '>', so the next call skips the '/' or ends the tag at the '>'.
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
  // A quoted value runs to the next same quote with no escapes. With no closing quote, the bytes
  // count as run out.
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
  // "name=>" gives an empty value, and p stays on '>' so the next call ends the tag.
  if (quote == '>') return attribute;
  for (; p < bytes.size() && !IsAsciiBlank(bytes[p]) && bytes[p] != '>'; ++p) {
    attribute.value.push_back(g_ascii_tolower(bytes[p]));
  }
  // An unquoted value that reaches the end of the bytes counts as running out, even though a value
  // was read.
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
    // Only the first attribute of each name counts; later duplicates are skipped.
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
  // When the bytes ran out inside the tag, nothing is returned, even if an encoding was read.
  if (end || needPragma == NeedPragma::Unknown || encoding.empty()) return {};
  // A content-derived encoding counts only alongside http-equiv="content-type", in any order.
  if (needPragma == NeedPragma::Yes && !gotPragma) return {};
  // A page that names UTF-16 in itself cannot be UTF-16: its markup was readable as ASCII.
  if (encoding == kUtf16Le || encoding == kUtf16Be) return kUtf8;
  return encoding;
}

}  // namespace

const Encoding* FindEncoding(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const Encoding& encoding : kEncodings) {
    if (encoding.name == name) return &encoding;
  }
  return nullptr;
}

std::string_view EncodingForLabel(std::string_view label) {
  // For example, "text/html; charset=utf-8" becomes "utf-8"; "text/html" with no charset becomes
  // "" and gives none.
  if (label.find_first_of(";/") != std::string_view::npos) {
    label = CharsetOfContentType(label);
  }
  while (!label.empty() && IsAsciiBlank(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsAsciiBlank(label.back())) label.remove_suffix(1);
  constexpr std::size_t kLongestLabel = 20;
  // An empty label, or one longer than 20 bytes after trimming, is rejected before any search.
  if (label.empty() || label.size() > kLongestLabel) return {};
  const std::string lower = text::AsciiLowerCopy(label);
  for (const Encoding& encoding : kEncodings) {
    // Labels are split at single spaces. An empty list, as for ISO-8859-13, is skipped, and the
    // min keeps the last label from stepping past the end.
    for (std::string_view labels = encoding.labels; !labels.empty();) {
      const std::string_view known = labels.substr(0, labels.find(' '));
      if (known == lower) return encoding.name;
      labels.remove_prefix(std::min(labels.size(), known.size() + 1));
    }
  }
  // The patterns are tried only after no table label matched.
  if (const std::string_view iso = IsoEncoding(lower); !iso.empty()) return iso;
  return WindowsEncoding(lower);
}

std::string_view CharsetOfContentType(std::string_view content) {
  std::size_t position = 0;
  for (;;) {
    const std::size_t found = text::FindNoCase(content, "charset", position);
    if (found == text::npos) return {};
    std::size_t i = found + 7;
    while (i < content.size() && IsAsciiBlank(content[i])) ++i;
    // "charset" not followed by '=' restarts the search at i. i is past the match, so the loop
    // always advances. For example, in "charsetx; charset=utf-8" the second occurrence is read.
    if (i >= content.size() || content[i] != '=') {
      position = i;
      continue;
    }
    ++i;
    while (i < content.size() && IsAsciiBlank(content[i])) ++i;
    if (i >= content.size()) return {};
    const char quote = content[i];
    if (quote == '"' || quote == '\'') {
      const std::size_t close = content.find(quote, i + 1);
      // A quoted value with no closing quote gives "". An unquoted one runs to a blank, a ';' or
      // the end.
      if (close == std::string_view::npos) return {};
      return content.substr(i + 1, close - i - 1);
    }
    std::size_t end = i;
    while (end < content.size() && !IsAsciiBlank(content[end]) && content[end] != ';') ++end;
    return content.substr(i, end - i);
  }
}

std::string_view PrescanEncoding(std::string_view bytes) {
  // A tag cut off at byte 1024 runs out of bytes, and the prescan then gives up.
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
    // "<meta" must be followed by a blank or '/' so that "<metadata" is read as an ordinary tag. p
    // += 6 skips "<meta" and that byte.
    if (startsWith(p, "<meta") && p + 5 < bytes.size() &&
        (IsAsciiBlank(bytes[p + 5]) || bytes[p + 5] == '/')) {
      p += 6;
      const std::string_view encoding = MetaEncoding(bytes, p, end);
      // A <meta> that names no encoding lets the scan go on; one that ran out of bytes ends it.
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
    // Moves past the '>' that ended the construct, or past a byte that starts none.
    ++p;
  }
  return {};
}

}  // namespace velmora
