// The character encodings a served page may come in, the labels that name them (a Content-Type
// header's charset, a <meta charset>), and the prescan that finds the <meta> a page names its
// encoding in, as browsers know them.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kUtf8 = "UTF-8";
inline constexpr std::string_view kUtf16Le = "UTF-16LE";
inline constexpr std::string_view kUtf16Be = "UTF-16BE";
inline constexpr std::string_view kWindows1252 = "windows-1252";

// An encoding, by the name browsers give it, with the name iconv knows it by. UTF-8 and
// windows-1252 have no iconv name: they are decoded without iconv.
struct Encoding {
  std::string_view name;
  const char* iconvName;
  std::size_t unit;  // bytes of one code unit: a stray one is skipped whole
  // The labels that name it, in lower case, separated by single spaces, besides those of the
  // patterns EncodingForLabel reads ("iso-8859-N", "cp125N", ...).
  std::string_view labels;
};

// The encoding of that name ("Shift_JIS", as EncodingForLabel gives it); nothing for "" or a
// name that is none.
const Encoding* FindEncoding(std::string_view name);

// The encoding that a label names ("latin1", " UTF8 ", "sjis", "iso-8859-2"), by the labels
// browsers know, in any letter case; "" when the label names none. A whole Content-Type value
// ("text/html; charset=utf-8") is read for its charset parameter.
std::string_view EncodingForLabel(std::string_view label);

// The charset that a Content-Type value names ("text/html; charset=utf-8"), as a browser reads
// it from a <meta http-equiv> element's content: "charset", blanks, "=", blanks, then a quoted
// value or one up to a blank or ";". "" when there is none.
std::string_view CharsetOfContentType(std::string_view content);

// The encoding that the first 1024 bytes declare in a <meta> element, read as a browser's prescan
// reads them; "" when they declare none.
std::string_view PrescanEncoding(std::string_view bytes);

}  // namespace velmora
