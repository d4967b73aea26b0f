// The words the Images grid shows and says of a picture: the caption under its thumbnail
// ("640 × 480 · PNG · 34 KB"), the name, the credit line ("by Ann Smith"), the tooltip (every
// fact FactsAbout knows, with its other addresses and where it was saved) and what a screen
// reader reads of it (its name, then "The tower, 800 × 1200, JPEG, by Ann Smith").
#pragma once

#include <string>
#include <string_view>

#include "analysis/PictureEntries.h"

namespace velmora {

// "640 × 480 · PNG · 34 KB": what is known of the picture's size, type and bytes; "size unknown"
// when nothing is.
std::string CaptionText(const CensusImage& picture);

// The picture's file name; "inline picture" for a data: address; the address when it names no
// file.
std::string ShownName(const CensusImage& picture);

// "by Ann Smith" when the picture's file names its creator; "" when not.
std::string CreditText(const PictureMeta& meta);

// The tooltip's Pango markup, one fact a line ("<b>Size</b> 800 × 600"): the picture's address
// and, smaller, its other addresses, then the facts FactsAbout gives of it on the page at
// `pageUrl` with its licence `pageLicence`, then "Saved as" `savedAs` when it is not "". Every
// value is escaped, and a long one (a data: address) is cut to its first 300 characters.
std::string TooltipMarkup(const PictureEntry& entry, std::string_view pageUrl,
                          std::string_view pageLicence, std::string_view savedAs);

// What a screen reader says after the name: the words of the page for the picture (its alt
// text, else its figure's caption, else its title), its size and type, its creator, and
// "saved" when it was saved before, comma-separated; "The tower, 800 × 1200, JPEG".
std::string SpokenDescription(const PictureEntry& entry, bool saved);

}  // namespace velmora
