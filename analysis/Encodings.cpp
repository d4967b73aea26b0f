#include "analysis/Encodings.h"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "analysis/TextSearch.h"

namespace velmora {

namespace {

// The encodings this reader knows.
constexpr Encoding kEncodings[] = {
    {kUtf8, nullptr, 1},
    {kWindows1252, nullptr, 1},
    {kUtf16Le, "UTF-16LE", 2},
    {kUtf16Be, "UTF-16BE", 2},
    {"IBM866", "IBM866", 1},
    {"ISO-8859-2", "ISO-8859-2", 1},
    {"ISO-8859-3", "ISO-8859-3", 1},
    {"ISO-8859-4", "ISO-8859-4", 1},
    {"ISO-8859-5", "ISO-8859-5", 1},
    {"ISO-8859-6", "ISO-8859-6", 1},
    {"ISO-8859-7", "ISO-8859-7", 1},
    {"ISO-8859-8", "ISO-8859-8", 1},
    {"ISO-8859-8-I", "ISO-8859-8", 1},
    {"ISO-8859-10", "ISO-8859-10", 1},
    {"ISO-8859-13", "ISO-8859-13", 1},
    {"ISO-8859-14", "ISO-8859-14", 1},
    {"ISO-8859-15", "ISO-8859-15", 1},
    {"ISO-8859-16", "ISO-8859-16", 1},
    {"KOI8-R", "KOI8-R", 1},
    {"KOI8-U", "KOI8-U", 1},
    {"macintosh", "MACINTOSH", 1},
    {"windows-874", "CP874", 1},
    {"windows-1250", "CP1250", 1},
    {"windows-1251", "CP1251", 1},
    {"windows-1253", "CP1253", 1},
    {"windows-1254", "CP1254", 1},
    {"windows-1255", "CP1255", 1},
    {"windows-1256", "CP1256", 1},
    {"windows-1257", "CP1257", 1},
    {"windows-1258", "CP1258", 1},
    {"GBK", "GB18030", 1},
    {"gb18030", "GB18030", 1},
    {"Big5", "BIG5-HKSCS", 1},
    {"EUC-JP", "EUC-JP", 1},
    {"ISO-2022-JP", "ISO-2022-JP", 1},
    {"Shift_JIS", "CP932", 1},
    {"EUC-KR", "CP949", 1},
};

struct Label {
  std::string_view label;
  std::string_view encoding;
};

// The labels that follow no pattern; "iso-8859-N", "iso8859-N", "iso_8859-N", "iso8859N",
// "windows-125N", "cp125N" and "x-cp125N" are read in EncodingForLabel.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", kUtf8},
    {"unicode11utf8", kUtf8},
    {"unicode20utf8", kUtf8},
    {"utf-8", kUtf8},
    {"utf8", kUtf8},
    {"x-unicode20utf8", kUtf8},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-ir-109", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-ir-110", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"asmo-708", "ISO-8859-6"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"ecma-114", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"iso-ir-138", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso-ir-157", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"csisolatin9", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"ansi_x3.4-1968", kWindows1252},
    {"ascii", kWindows1252},
    {"cp819", kWindows1252},
    {"csisolatin1", kWindows1252},
    {"ibm819", kWindows1252},
    {"iso-ir-100", kWindows1252},
    {"l1", kWindows1252},
    {"latin1", kWindows1252},
    {"us-ascii", kWindows1252},
    {"csisolatin5", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"unicodefffe", kUtf16Be},
    {"utf-16be", kUtf16Be},
    {"csunicode", kUtf16Le},
    {"iso-10646-ucs-2", kUtf16Le},
    {"ucs-2", kUtf16Le},
    {"unicode", kUtf16Le},
    {"unicodefeff", kUtf16Le},
    {"utf-16", kUtf16Le},
    {"utf-16le", kUtf16Le},
};

// The number at the start of `s` and what follows it; nothing when it does not start with one.
std::optional<std::pair<int, std::string_view>> LeadingNumber(std::string_view s) {
  int number = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), number);
  if (error != std::errc() || end == s.data()) return std::nullopt;
  return std::pair{number, s.substr(static_cast<std::size_t>(end - s.data()))};
}

// "iso-8859-N" and its spellings; "" when `label` is none of them.
std::string_view IsoEncoding(std::string_view label) {
  static constexpr std::string_view kPrefixes[] = {"iso-8859-", "iso8859-", "iso_8859-", "iso8859"};
  for (const std::string_view prefix : kPrefixes) {
    if (!label.starts_with(prefix)) continue;
    const auto number = LeadingNumber(label.substr(prefix.size()));
    if (!number) return {};
    const auto [n, rest] = *number;
    // iso_8859-N:YEAR; -e and -i of the Arabic and Hebrew parts.
    const bool year =
        prefix == "iso_8859-" && rest.starts_with(':') && LeadingNumber(rest.substr(1));
    const bool direction = (n == 6 || n == 8) && (rest == "-e" || rest == "-i");
    if (!rest.empty() && !year && !direction) return {};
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
    if (number.size() != 4 || !number.starts_with("125") || number[3] < '0' || number[3] > '8') {
      return {};
    }
    const Encoding* encoding = FindEncoding("windows-" + std::string(number));
    return encoding ? encoding->name : std::string_view();
  }
  return {};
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
  if (label.find_first_of(";/") != std::string_view::npos) {
    label = CharsetOfContentType(label);
  }
  while (!label.empty() && text::IsAsciiBlank(label.front())) label.remove_prefix(1);
  while (!label.empty() && text::IsAsciiBlank(label.back())) label.remove_suffix(1);
  constexpr std::size_t kLongestLabel = 20;
  if (label.empty() || label.size() > kLongestLabel) return {};
  const std::string lower = text::AsciiLowerCopy(label);
  for (const Label& known : kLabels) {
    if (known.label == lower) return known.encoding;
  }
  if (const std::string_view iso = IsoEncoding(lower); !iso.empty()) return iso;
  return WindowsEncoding(lower);
}

std::string_view CharsetOfContentType(std::string_view content) {
  std::size_t position = 0;
  for (;;) {
    const std::size_t found = text::FindNoCase(content, "charset", position);
    if (found == text::npos) return {};
    std::size_t i = found + 7;
    while (i < content.size() && text::IsAsciiBlank(content[i])) ++i;
    if (i >= content.size() || content[i] != '=') {
      position = i;
      continue;
    }
    ++i;
    while (i < content.size() && text::IsAsciiBlank(content[i])) ++i;
    if (i >= content.size()) return {};
    const char quote = content[i];
    if (quote == '"' || quote == '\'') {
      const std::size_t close = content.find(quote, i + 1);
      if (close == std::string_view::npos) return {};
      return content.substr(i + 1, close - i - 1);
    }
    std::size_t end = i;
    while (end < content.size() && !text::IsAsciiBlank(content[end]) && content[end] != ';') ++end;
    return content.substr(i, end - i);
  }
}

}  // namespace velmora
