// Windows-1252 from 0x80 to 0x9F; from 0xA0 up it equals Latin-1. The five bytes it leaves
// undefined are 0 here: each reader says what they stand for.
#pragma once

#include <array>

namespace velmora {

inline constexpr std::array<char32_t, 32> kWindows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character of a byte in Windows-1252, the five undefined ones read as U+FFFD.
constexpr char32_t Windows1252Character(unsigned char byte) noexcept {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  return kWindows1252High[byte - 0x80] != 0 ? kWindows1252High[byte - 0x80] : 0xFFFD;
}

}  // namespace velmora
