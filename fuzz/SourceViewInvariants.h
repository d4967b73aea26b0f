// The invariants of the source views (analysis/SourceViews.h), checked on any page text: the
// fuzz target fuzz_source_views calls this after every input, and the random-page test does too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/SourceViews.h"

namespace velmora {

// The eight sets of view options, by number: wrap is bit 0, line numbers bit 1, colours bit 2
// (set 1 is the default, source.htm).
inline constexpr std::size_t kOptionSets = 8;
SourceViewOptions OptionSet(std::size_t set);
// A choice of option sets: bit i chooses set i.
inline constexpr std::uint8_t kEveryOptionSet = 0xFF;

// Analyses the page in memory and checks each view of it for the chosen option sets:
//  - the view of the body as shown with the default options is source.htm, and source.htm in
//    blocks of a few lines is source.htm with a style first and a block ended after every few
//    line breaks;
//  - every other view (of the body as shown, and of the body's bytes as served with
//    `servedCharset`) is valid UTF-8, its head the program's own, its body nothing but numbered
//    lines in blocks of equal size, colour spans, pieces of unwrapped lines and links to recorded
//    names, nested as written, every "&", "<" and ">" of the page escaped; its lines are the
//    page's lines, and its text with the markup taken out and the references decoded is the
//    page's text; its links, pieces joined, stand where source.htm's do;
//  - each view is checked as its work file holds it (source.htm, shown.htm, served.htm): the
//    view and CR LF;
//  - the served text is valid UTF-8 without NUL, and the bytes themselves when they are valid
//    UTF-8 and nothing names another encoding.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckSourceViewInvariants(const std::string& bodyHtml, const std::string& pageUrl,
                                      std::string_view servedCharset = "",
                                      std::uint8_t shownSets = kEveryOptionSet,
                                      std::uint8_t servedSets = kEveryOptionSet);

// The text that selecting all of a generated source view and copying it gives: the body's text
// without the markup, character references decoded.
std::string CopiedText(std::string_view view);

}  // namespace velmora
