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

std::string TypeText(const CensusImage& picture) {
  std::string type = ShortTypeName(picture.type);
  if (type.empty() && PictureTypeOf(picture) != PictureType::Other) {
    type = PictureTypeName(PictureTypeOf(picture));
  }
  return type;
}

}  // namespace

std::string PositionText(const PictureMeta& meta) {
  if (!meta.latitude || !meta.longitude) return {};
  char text[64];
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
  add(FactKind::FoundOn, "Found on", entry.page.empty() ? std::string(pageUrl) : entry.page);
  if (picture.width > 0 && picture.height > 0) {
    std::string size = SizeText(picture.width, picture.height);
    if (meta.orientation >= 5) size += " (stored " + SizeText(picture.height, picture.width) + ")";
    add(FactKind::Size, "Size", std::move(size));
  } else if (picture.width > 0) {
    add(FactKind::Size, "Size", std::to_string(picture.width) + " px wide");
  }
  add(FactKind::Type, "Type", TypeText(picture));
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
