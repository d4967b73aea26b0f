#include "windows/RtfCodePages.h"

#include <glib.h>

#include <cstddef>
#include <optional>

#include "analysis/Windows1252.h"

namespace velmora {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The five bytes Windows-1252 leaves undefined read as U+FFFD.
RtfCodePage Windows1252Table() {
  RtfCodePage table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = static_cast<char32_t>(byte);
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
    table[0x80 + i] = kWindows1252High[i] != 0 ? kWindows1252High[i] : kReplacementCharacter;
  }
  return table;
}

// The other single-byte code pages a document may name, as the system's converter calls them.
// Any other \ansicpg keeps Windows-1252.
const char* ConverterName(int codePage) {
  switch (codePage) {
    case 437:
      return "CP437";
    case 850:
      return "CP850";
    case 852:
      return "CP852";
    case 866:
      return "CP866";
    case 874:
      return "CP874";
    case 1250:
      return "CP1250";
    case 1251:
      return "CP1251";
    case 1253:
      return "CP1253";
    case 1254:
      return "CP1254";
    case 1255:
      return "CP1255";
    case 1256:
      return "CP1256";
    case 1257:
      return "CP1257";
    case 1258:
      return "CP1258";
    case 10000:
      return "MACINTOSH";
    default:
      return nullptr;
  }
}

// The upper half of a code page through GLib's converter, byte by byte; a byte the converter
// cannot read becomes U+FFFD. Returns nothing when the system has no converter for it.
std::optional<RtfCodePage> ConvertedTable(const char* name) {
  GIConv converter = g_iconv_open("UTF-8", name);
  if (converter == reinterpret_cast<GIConv>(-1)) return std::nullopt;
  RtfCodePage table{};
  for (std::size_t byte = 0; byte < 0x80; ++byte) table[byte] = static_cast<char32_t>(byte);
  for (std::size_t byte = 0x80; byte < table.size(); ++byte) {
    const char in = static_cast<char>(byte);
    gsize written = 0;
    gchar* out = g_convert_with_iconv(&in, 1, converter, nullptr, &written, nullptr);
    char32_t cp = kReplacementCharacter;
    if (out != nullptr && written > 0 &&
        g_utf8_validate(out, static_cast<gssize>(written), nullptr))
      cp = g_utf8_get_char(out);
    g_free(out);
    table[byte] = cp;
  }
  g_iconv_close(converter);
  return table;
}

}  // namespace

const RtfCodePage& RtfCodePages::Table(int codePage) {
  const char* name = ConverterName(codePage);
  if (name == nullptr) codePage = kRtfDefaultCodePage;
  auto& table = tables_[codePage];
  if (!table) {
    std::optional<RtfCodePage> converted;
    if (name != nullptr) converted = ConvertedTable(name);
    table = std::make_unique<RtfCodePage>(converted ? *converted : Windows1252Table());
  }
  return *table;
}

}  // namespace velmora
