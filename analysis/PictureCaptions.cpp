/*
 * Builds the strings the Images grid shows for a picture from the facts PictureAbout gives: a
 * one-line caption, a name, a credit, Pango tooltip markup and a comma-separated spoken
 * description. Tooltip values are cut by Shortened before g_markup_escape_text, so a cut never
 * splits an escape.
 */
#include "analysis/PictureCaptions.h"

#include <glib.h>

#include <vector>

#include "analysis/GalleryPage.h"
#include "analysis/PictureAbout.h"
#include "common/KeptFiles.h"

namespace velmora {

namespace {

// A value longer than this (a data: address, a page's long words) shows its start.
constexpr std::size_t kLongestValue = 300;

std::string Shortened(std::string_view value) {
  if (value.size() <= kLongestValue) return std::string(value);
  // Cut at a character's start, never inside one.
  const gchar* start = value.data();
  // Keeps the bytes before the start of the character at or before byte 300: if a two-byte
  // character spans bytes 299 and 300, 299 bytes are kept, then the ellipsis.
  const gchar* cut = g_utf8_find_prev_char(start, start + kLongestValue + 1);
  return std::string(start, cut != nullptr ? cut : start) + "\u2026";
}

std::string Escaped(std::string_view text) {
  // Escaping keeps <, > and & in a value from being read as Pango markup; glib's copy is freed
  // once it is taken.
  gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string out = escaped;
  g_free(escaped);
  return out;
}

std::string Line(std::string_view label, std::string_view value) {
  return "<b>" + Escaped(label) + "</b> " + Escaped(Shortened(value));
}

}  // namespace

std::string CaptionText(const CensusImage& picture) {
  std::vector<std::string> parts;
  if (std::string size = ShownSizeText(picture); !size.empty()) parts.push_back(std::move(size));
  if (std::string type = ShownTypeName(picture); !type.empty()) parts.push_back(std::move(type));
  if (picture.bytes > 0) parts.push_back(ReadableByteSize(picture.bytes));
  if (parts.empty()) return "size unknown";
  std::string caption = parts.front();
  // Parts are joined with a middle dot: "640 × 480 · PNG · 34 KB".
  for (std::size_t i = 1; i < parts.size(); ++i) caption += " \u00b7 " + parts[i];
  return caption;
}

std::string ShownName(const CensusImage& picture) {
  if (!picture.name.empty()) return picture.name;
  // A starts-with test: a data: address holds no file name.
  if (picture.url.rfind("data:", 0) == 0) return "inline picture";
  const std::string name = FileNameOfUri(picture.url);
  return name.empty() ? picture.url : name;
}

std::string CreditText(const PictureMeta& meta) {
  return meta.creator.empty() ? std::string() : "by " + meta.creator;
}

std::string TooltipMarkup(const PictureEntry& entry, std::string_view pageUrl,
                          std::string_view pageLicence, std::string_view savedAs) {
  std::string markup;
  for (const PictureFact& fact : FactsAbout(entry, pageUrl, pageLicence)) {
    if (!markup.empty()) markup += '\n';
    markup += Line(fact.label, fact.value);
    // Other addresses go right under the Address line; with no address fact they are not shown.
    if (fact.kind != FactKind::Address) continue;
    for (const PictureVariant& other : entry.others) {
      markup += "\n<small>" + Escaped(Shortened(other.url)) + "</small>";
    }
  }
  if (!savedAs.empty()) markup += (markup.empty() ? "" : "\n") + Line("Saved as", savedAs);
  return markup;
}

std::string SpokenDescription(const PictureEntry& entry, bool saved) {
  const CensusImage& picture = entry.picture;
  const std::string& words = !picture.alt.empty()       ? picture.alt
                             : !picture.caption.empty() ? picture.caption
                                                        : picture.title;
  std::vector<std::string> parts;
  if (!words.empty()) parts.push_back(Shortened(words));
  // No page strings are passed because only the Size and Type facts are kept.
  for (const PictureFact& fact : FactsAbout(entry, "", "")) {
    if (fact.kind == FactKind::Size || fact.kind == FactKind::Type) parts.push_back(fact.value);
  }
  if (const std::string credit = CreditText(picture.meta); !credit.empty()) parts.push_back(credit);
  if (saved) parts.emplace_back("saved");
  std::string description;
  // Parts are joined with ", ": "The tower, 800 × 1200, JPEG, by Ann Smith, saved".
  for (const std::string& part : parts) description += (description.empty() ? "" : ", ") + part;
  return description;
}

}  // namespace velmora
