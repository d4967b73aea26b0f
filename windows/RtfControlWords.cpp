#include "windows/RtfControlWords.h"

#include <unordered_map>

namespace velmora::rtf {

namespace {

// Destinations whose content is never shown.
constexpr std::string_view kSkippedDestinations[] = {
    // Tables and document information.
    "stylesheet", "info", "filetbl", "listtable", "listoverridetable", "revtbl", "rsidtbl",
    "author", "operator", "title", "subject", "keywords", "comment", "doccomm", "creatim", "revtim",
    "printim", "buptim", "upr", "private", "template", "userprops", "docvar", "generator",
    "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "mmathPr",
    // Pictures, objects and drawing shapes.
    "pict", "shppict", "nonshppict", "object", "objdata", "objclass", "shpinst", "sp", "sn", "sv",
    // Headers, footers, footnotes, annotations and their separators.
    "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
    "footnote", "annotation", "atnid", "atnauthor", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
    "aftnsepc", "aftncn",
    // Field instructions (the field's result is shown), index and contents entries, bookmarks.
    "fldinst", "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend",
    // Old-style list numbering, whose text comes again in \pntext.
    "pn", "pntxta", "pntxtb"};

const std::unordered_map<std::string_view, WordMeaning>& Words() {
  static const std::unordered_map<std::string_view, WordMeaning> words = [] {
    std::unordered_map<std::string_view, WordMeaning> table{
        // Breaks: paragraphs, lines, sections and pages all end a line in the view; table
        // cells are separated by tabs and rows end a line.
        {"par", {Action::kCharacter, U'\n'}},
        {"line", {Action::kCharacter, U'\n'}},
        {"sect", {Action::kCharacter, U'\n'}},
        {"page", {Action::kCharacter, U'\n'}},
        {"row", {Action::kCharacter, U'\n'}},
        {"tab", {Action::kCharacter, U'\t'}},
        {"cell", {Action::kCharacter, U'\t'}},
        // Named characters.
        {"bullet", {Action::kCharacter, 0x2022}},
        {"emdash", {Action::kCharacter, 0x2014}},
        {"endash", {Action::kCharacter, 0x2013}},
        {"lquote", {Action::kCharacter, 0x2018}},
        {"rquote", {Action::kCharacter, 0x2019}},
        {"ldblquote", {Action::kCharacter, 0x201C}},
        {"rdblquote", {Action::kCharacter, 0x201D}},
        {"emspace", {Action::kCharacter, 0x2003}},
        {"enspace", {Action::kCharacter, 0x2002}},
        {"qmspace", {Action::kCharacter, 0x2005}},
        {"zwj", {Action::kCharacter, 0x200D}},
        {"zwnj", {Action::kCharacter, 0x200C}},
        {"ltrmark", {Action::kCharacter, 0x200E}},
        {"rtlmark", {Action::kCharacter, 0x200F}},
        // Character formatting.
        {"b", {Action::kBold}},
        {"i", {Action::kItalic}},
        {"ul", {Action::kUnderline}},
        {"uld", {Action::kUnderline}},
        {"uldb", {Action::kUnderline}},
        {"uldash", {Action::kUnderline}},
        {"ulth", {Action::kUnderline}},
        {"ulw", {Action::kUnderline}},
        {"ulwave", {Action::kUnderline}},
        {"ulnone", {Action::kUnderlineNone}},
        {"fs", {Action::kFontSize}},
        {"f", {Action::kFont}},
        {"cf", {Action::kColor}},
        {"plain", {Action::kPlain}},
        // Characters and their encodings.
        {"uc", {Action::kFallbackCount}},
        {"u", {Action::kUnicode}},
        {"bin", {Action::kBinary}},
        {"ansi", {Action::kCodePage, 1252}},
        {"mac", {Action::kCodePage, 10000}},
        {"pc", {Action::kCodePage, 437}},
        {"pca", {Action::kCodePage, 850}},
        {"ansicpg", {Action::kAnsiCodePage}},
        {"deff", {Action::kDefaultFont}},
        // The tables read for the runs' styles.
        {"fonttbl", {Action::kFontTable}},
        {"colortbl", {Action::kColorTable}},
        {"red", {Action::kRed}},
        {"green", {Action::kGreen}},
        {"blue", {Action::kBlue}},
    };
    for (const std::string_view word : kSkippedDestinations) {
      table.emplace(word, WordMeaning{Action::kDestination});
    }
    return table;
  }();
  return words;
}

}  // namespace

const WordMeaning* FindControlWord(std::string_view word) {
  const auto& words = Words();
  const auto found = words.find(word);
  return found == words.end() ? nullptr : &found->second;
}

}  // namespace velmora::rtf
