// The single-byte code pages whose bytes an RTF document writes as \'hh (\ansicpg, \mac, \pc,
// \pca), each a table from byte to character.
#pragma once

#include <array>
#include <map>

namespace velmora {

using RtfCodePage = std::array<char32_t, 256>;

// The code page of a document that names none.
inline constexpr int kRtfDefaultCodePage = 1252;

// The tables of one document's code pages, each made once, when first asked for.
class RtfCodePages {
 public:
  // The table of a code page by its number: a byte it leaves undefined reads as U+FFFD; a number
  // this reader does not know, or one the system cannot convert, reads as Windows-1252.
  const RtfCodePage& Table(int codePage);

 private:
  std::map<int, RtfCodePage> tables_;  // a map's entries stay where they are
};

}  // namespace velmora
