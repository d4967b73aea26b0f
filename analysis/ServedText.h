// The text of a page as the server sent it: its bytes decoded with the page's character encoding,
// found as a browser finds it. Nothing is dropped: every byte that is not text in that encoding
// becomes U+FFFD, and so does every NUL, so the text is always valid UTF-8 without NUL.
//
// Which encoding, first found first taken:
//  1. a byte order mark (UTF-8, UTF-16LE, UTF-16BE), which is not part of the text;
//  2. the charset the transport gave (the Content-Type header), when it names a known encoding;
//  3. a <meta charset> or <meta http-equiv="Content-Type" content="...charset=..."> in the first
//     1024 bytes, read as a browser's prescan reads them (UTF-16 named there means UTF-8);
//  4. otherwise UTF-8 when the bytes read as UTF-8: when they are valid, or when they hold more
//     well-formed multi-byte characters than stray bytes (a UTF-8 page with a few broken bytes);
//     else windows-1252, the encoding of the old pages that declare none, in which every byte is a
//     character.
// In windows-1252 the five bytes that it leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) are no
// characters: they become U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "analysis/Encodings.h"  // EncodingForLabel, PrescanEncoding

namespace velmora {

enum class EncodingOrigin { ByteOrderMark, Transport, Document, Content };

struct ServedText {
  std::string text;      // valid UTF-8 without NUL
  std::string encoding;  // the encoding's name: "UTF-8", "windows-1252", "Shift_JIS", ...
  EncodingOrigin origin = EncodingOrigin::Content;
};

// The served bytes as text; `transportCharset` is the charset of the Content-Type header (or the
// whole header value), "" when there was none.
ServedText DecodeServedPage(std::string_view bytes, std::string_view transportCharset);

}  // namespace velmora
