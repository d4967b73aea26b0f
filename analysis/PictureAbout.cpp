/*
 * Turns one picture entry into labelled facts in FactKind order, read from the census picture, its
 * file's metadata and the page it came from. The add helper drops every empty value, so an unknown
 * fact is left out rather than shown blank. The size, type and position helpers here are the same
 * ones the grid's captions and tooltips use.
 */
#include "analysis/PictureAbout.h"

#include <cstdio>

#include "analysis/GalleryPage.h"
#include "analysis/LoadedPictures.h"
#include "analysis/PictureTypes.h"

namespace velmora {

namespace {

std::string SizeText(int width, int height) {
  return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

}  // namespace

std::string ShownSizeText(const CensusImage& picture) {
  // A width with no height (a srcset width) shows as "1440 px wide"; a height alone, or no size,
  // gives "".
  if (picture.width > 0 && picture.height > 0) return SizeText(picture.width, picture.height);
  if (picture.width > 0) return std::to_string(picture.width) + " px wide";
  return {};
}

std::string ShownTypeName(const CensusImage& picture) {
  std::string type = ShortTypeName(picture.type);
  // Without a name from the bytes' type, the type read from the picture is used, unless it is
  // Other.
  if (type.empty() && PictureTypeOf(picture) != PictureType::Other) {
    type = PictureTypeName(PictureTypeOf(picture));
  }
  return type;
}

std::string PositionText(const PictureMeta& meta) {
  if (!meta.latitude || !meta.longitude) return {};
  char text[64];
  // Six decimals for each coordinate: 48.85837 and 2.294481 give "48.858370, 2.294481".
  std::snprintf(text, sizeof text, "%.6f, %.6f", *meta.latitude, *meta.longitude);
  return text;
}

std::vector<PictureFact> FactsAbout(const PictureEntry& entry, std::string_view pageUrl,
                                    std::string_view pageLicence) {
  const CensusImage& picture = entry.picture;
  const PictureMeta& meta = picture.meta;
  std::vector<PictureFact> facts;
  auto add = [&facts](FactKind kind, const char* label, std::string value) {
    if (!value.empty()) facts.push_back({kind, label, std::move(value)});
  };
  add(FactKind::Address, "Address", picture.url);
  // An entry with no page of its own was found on the page analysed.
  add(FactKind::FoundOn, "Found on", entry.page.empty() ? std::string(pageUrl) : entry.page);
  std::string size = ShownSizeText(picture);
  // Orientation values 5 and above mean the file is stored turned a quarter, so the stored size is
  // the shown one swapped: shown 800 × 1200, stored 1200 × 800.
  if (picture.height > 0 && meta.orientation >= 5) {
    size += " (stored " + SizeText(picture.height, picture.width) + ")";
  }
  add(FactKind::Size, "Size", std::move(size));
  add(FactKind::Type, "Type", ShownTypeName(picture));
  if (picture.bytes > 0) add(FactKind::Bytes, "Bytes", ReadableByteSize(picture.bytes));
  add(FactKind::Alt, "Alt text", picture.alt);
  add(FactKind::Title, "Title", picture.title);
  add(FactKind::Caption, "Caption", picture.caption);
  // A picture found on another page is under that page's licence, which is not known here.
  if (entry.page.empty()) add(FactKind::PageLicence, "Page licence", std::string(pageLicence));
  add(FactKind::Camera, "Camera", meta.camera);
  add(FactKind::Taken, "Taken", meta.taken);
  add(FactKind::Position, "Position", PositionText(meta));
  add(FactKind::Creator, "Creator", meta.creator);
  add(FactKind::Rights, "Rights", meta.rights);
  add(FactKind::Licence, "Licence", meta.licence);
  return facts;
}

}  // namespace velmora
