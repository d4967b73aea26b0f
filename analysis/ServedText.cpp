#include "analysis/ServedText.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "analysis/HtmlText.h"
#include "analysis/Windows1252.h"

namespace velmora {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) {
      out.append(kReplacement);
    } else if (byte < 0x80) {
      out.push_back(c);
    } else {
      html::AppendUtf8(out, Windows1252Character(byte));
    }
  }
  return out;
}

// The bytes through iconv; each stray code unit and a cut-off sequence at the end become U+FFFD.
// Nothing when this system's iconv lacks the encoding.
std::optional<std::string> DecodeWithIconv(std::string_view bytes, const Encoding& encoding) {
  GIConv converter = g_iconv_open("UTF-8", encoding.iconvName);
  if (converter == reinterpret_cast<GIConv>(-1)) return std::nullopt;
  std::string out(bytes.size() * 2 + 16, '\0');
  gchar* in = const_cast<gchar*>(bytes.data());
  gsize inLeft = bytes.size();
  gsize used = 0;
  const auto convert = [&](gchar** from, gsize* fromLeft) {
    gchar* to = out.data() + used;
    gsize toLeft = out.size() - used;
    const gsize result = g_iconv(converter, from, fromLeft, &to, &toLeft);
    const int error = errno;
    used = static_cast<gsize>(to - out.data());
    return result == static_cast<gsize>(-1) ? error : 0;
  };
  for (;;) {
    const int error = convert(&in, &inLeft);
    if (error == 0) break;
    if (error == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (out.size() - used < kReplacement.size()) out.resize(out.size() * 2);
    out.replace(used, kReplacement.size(), kReplacement);
    used += kReplacement.size();
    if (error == EILSEQ) {
      const gsize skip = std::min<gsize>(encoding.unit, inLeft);
      in += skip;
      inLeft -= skip;
      if (inLeft == 0) break;
      continue;
    }
    break;  // EINVAL: the bytes end inside a character
  }
  // A stateful encoding (ISO-2022-JP) may have a last shift to write.
  while (convert(nullptr, nullptr) == E2BIG) out.resize(out.size() * 2);
  g_iconv_close(converter);
  out.resize(used);
  return html::WellFormedUtf8(out);  // a decoded NUL becomes U+FFFD too
}

// True when the bytes read better as UTF-8 than as windows-1252: valid (a NUL aside), or with
// more well-formed multi-byte characters than stray bytes.
bool ReadsAsUtf8(std::string_view bytes) {
  std::size_t characters = 0;
  std::size_t stray = 0;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      ++p;
      continue;
    }
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      ++stray;
      ++p;
    } else {
      ++characters;
      p = g_utf8_next_char(p);
    }
  }
  return stray == 0 || characters > stray;
}

// The encoding the bytes are read in when nothing names one.
const Encoding& EncodingByContent(std::string_view bytes) {
  return *FindEncoding(ReadsAsUtf8(bytes) ? kUtf8 : kWindows1252);
}

ServedText Decode(std::string_view bytes, const Encoding& encoding, EncodingOrigin origin) {
  ServedText served;
  served.encoding = std::string(encoding.name);
  served.origin = origin;
  if (encoding.name == kUtf8) {
    served.text = html::WellFormedUtf8(bytes);
  } else if (encoding.name == kWindows1252) {
    served.text = DecodeWindows1252(bytes);
  } else if (std::optional<std::string> text = DecodeWithIconv(bytes, encoding)) {
    served.text = std::move(*text);
  } else {
    return Decode(bytes, EncodingByContent(bytes), EncodingOrigin::Content);
  }
  return served;
}

}  // namespace

ServedText DecodeServedPage(std::string_view bytes, std::string_view transportCharset) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return Decode(bytes.substr(3), *FindEncoding(kUtf8), EncodingOrigin::ByteOrderMark);
  }
  if (bytes.starts_with("\xFF\xFE")) {
    return Decode(bytes.substr(2), *FindEncoding(kUtf16Le), EncodingOrigin::ByteOrderMark);
  }
  if (bytes.starts_with("\xFE\xFF")) {
    return Decode(bytes.substr(2), *FindEncoding(kUtf16Be), EncodingOrigin::ByteOrderMark);
  }
  if (const Encoding* encoding = FindEncoding(EncodingForLabel(transportCharset))) {
    return Decode(bytes, *encoding, EncodingOrigin::Transport);
  }
  if (const Encoding* encoding = FindEncoding(PrescanEncoding(bytes))) {
    return Decode(bytes, *encoding, EncodingOrigin::Document);
  }
  return Decode(bytes, EncodingByContent(bytes), EncodingOrigin::Content);
}

}  // namespace velmora
