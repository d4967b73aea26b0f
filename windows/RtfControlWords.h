// The control words of RTF that the help window's reader knows, and what each does.
#pragma once

#include <string_view>

namespace velmora::rtf {

// What a control word does.
enum class Action {
  kCharacter,  // puts `character` into the text
  kBold,
  kItalic,
  kUnderline,      // on, or off with parameter 0
  kUnderlineNone,  // off
  kFontSize,
  kFont,
  kColor,
  kPlain,
  kFallbackCount,  // \uc
  kUnicode,        // \u
  kBinary,         // \bin
  kCodePage,       // \ansi, \mac, \pc, \pca: `character` holds the code page
  kAnsiCodePage,   // \ansicpg
  kDefaultFont,    // \deff
  kFontTable,
  kColorTable,
  kDestination,  // skipped when it opens a group
  kRed,
  kGreen,
  kBlue,
};

struct WordMeaning {
  Action action;
  char32_t character = 0;
};

// The meaning of a control word (its letters, without backslash or number); nothing for a word
// the reader does not know, which it skips.
const WordMeaning* FindControlWord(std::string_view word);

}  // namespace velmora::rtf
