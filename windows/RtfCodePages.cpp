#include "windows/RtfCodePages.h"

#include <glib.h>

#include <cstddef>
#include <optional>
#include <utility>

#include "analysis/Windows1252.h"

namespace velmora {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

RtfCodePage Windows1252Table() {
  RtfCodePage table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = Windows1252Character(static_cast<unsigned char>(byte));
  }
  return table;
}

// The other single-byte code pages a document may name, as the system's converter calls them.
// Any other \ansicpg keeps Windows-1252.
constexpr std::pair<int, const char*> kConverterNames[] = {
    {437, "CP437"},   {850, "CP850"},   {852, "CP852"},   {866, "CP866"},      {874, "CP874"},
    {1250, "CP1250"}, {1251, "CP1251"}, {1253, "CP1253"}, {1254, "CP1254"},    {1255, "CP1255"},
    {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {10000, "MACINTOSH"}};

const char* ConverterName(int codePage) {
  for (const auto& [number, name] : kConverterNames) {
    if (number == codePage) return name;
  }
  return nullptr;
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
    g_autofree gchar* out = g_convert_with_iconv(&in, 1, converter, nullptr, &written, nullptr);
    const bool read = out != nullptr && written > 0 &&
                      g_utf8_validate(out, static_cast<gssize>(written), nullptr);
    table[byte] = read ? g_utf8_get_char(out) : kReplacementCharacter;
  }
  g_iconv_close(converter);
  return table;
}

}  // namespace

const RtfCodePage& RtfCodePages::Table(int codePage) {
  const char* name = ConverterName(codePage);
  if (name == nullptr) codePage = kRtfDefaultCodePage;
  if (const auto known = tables_.find(codePage); known != tables_.end()) return known->second;
  std::optional<RtfCodePage> converted;
  if (name != nullptr) converted = ConvertedTable(name);
  return tables_.emplace(codePage, converted ? *converted : Windows1252Table()).first->second;
}

}  // namespace velmora
