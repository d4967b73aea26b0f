// The checker of the picture reader, shared by its fuzz target and the test suite.
#include "fuzz/PictureFactsInvariants.h"

#include <glib.h>

#include <array>
#include <cmath>

#include "analysis/PictureMeta.h"
#include "hosted/PictureFacts.h"

namespace velmora {

namespace {

// The types a server may declare: the first byte of the input picks one.
constexpr std::array<const char*, 5> kDeclaredTypes = {"", "image/jpeg", "image/png", "image/webp",
                                                       "application/octet-stream"};

// "" when `text` is what a field keeps: one line of valid UTF-8, short enough.
std::string CheckLine(std::string_view text, const char* field) {
  const std::string name(field);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return name + " is not valid UTF-8";
  }
  // The length is counted in bytes and tested before the per-byte loop, so an overlong text is
  // reported as overlong, whatever it holds.
  if (text.size() > kMostMetaText) return name + " is longer than kept: " + std::string(text);
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
    return name + " starts or ends in a blank: '" + std::string(text) + "'";
  }
  // The loop scans bytes, and the cast makes the bytes of multi-byte characters large rather than
  // negative, so they pass.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return name + " holds a control character";
    if (byte == ' ' && i > 0 && text[i - 1] == ' ') return name + " holds two blanks in a row";
  }
  return {};
}

std::string CheckMeta(const PictureMeta& meta) {
  // Each pair gives a field's name for the message and a pointer to its text, so one loop runs
  // CheckLine over all five texts.
  for (const auto& [field, text] : {std::pair{"the camera", &meta.camera},
                                    {"the time", &meta.taken},
                                    {"the creator", &meta.creator},
                                    {"the rights", &meta.rights},
                                    {"the licence", &meta.licence}}) {
    if (std::string failure = CheckLine(*text, field); !failure.empty()) return failure;
  }
  // A taken time must be a fixed point of IsoDateTime: reading it again gives it back unchanged.
  if (!meta.taken.empty() && IsoDateTime(meta.taken) != meta.taken) {
    return "the time taken does not read as itself: " + meta.taken;
  }
  if (meta.latitude.has_value() != meta.longitude.has_value()) return "half a position";
  // The negated form also fails on NaN, since every comparison with NaN is false. The longitude is
  // known to be present because the line before ruled out half a position.
  if (meta.latitude && !(std::fabs(*meta.latitude) <= 90 && std::fabs(*meta.longitude) <= 180)) {
    return "a position off the globe";
  }
  return {};
}

// The readers of text: each answer, read again, is itself.
std::string CheckTextReaders(std::string_view text) {
  const std::string kept = MetaText(text);
  if (std::string failure = CheckLine(kept, "MetaText"); !failure.empty()) return failure;
  if (OneLineText(kept) != kept) return "MetaText's answer is not one line already: " + kept;
  // The text is split at its middle into two arguments; an odd length gives the second part the
  // extra byte, so 5 bytes split 2 and 3. The split may fall inside a multi-byte character,
  // leaving each reader invalid UTF-8 to cope with.
  const std::size_t half = text.size() / 2;
  const std::string camera = CameraName(text.substr(0, half), text.substr(half));
  if (std::string failure = CheckLine(camera, "CameraName"); !failure.empty()) return failure;
  const std::string taken = IsoDateTime(text.substr(0, half), text.substr(half));
  if (!taken.empty() && IsoDateTime(taken) != taken) {
    return "IsoDateTime's answer does not read as itself: " + taken;
  }
  return {};
}

}  // namespace

std::string CheckPictureFactsInvariants(std::string_view bytes) {
  // The first byte picks the declared type modulo 5, so byte 7 picks index 2, "image/png"; empty
  // input declares "". That byte also stays part of the bytes that are read.
  const char* declared =
      bytes.empty()
          ? ""
          : kDeclaredTypes[static_cast<unsigned char>(bytes.front()) % kDeclaredTypes.size()];
  // Both reads use the one held buffer, so any difference between them comes from the reader
  // itself.
  const Glib::RefPtr<Glib::Bytes> held = TakeBytes(std::string(bytes));
  const PictureFacts facts = ReadPictureFacts(held->gobj(), declared);
  const PictureFacts again = ReadPictureFacts(held->gobj(), declared);
  if (again.type != facts.type || again.width != facts.width || again.height != facts.height ||
      again.orientation != facts.orientation || again.contentHash != facts.contentHash ||
      !(again.meta == facts.meta)) {
    return "the same bytes read twice differ";
  }
  if (facts.orientation < 1 || facts.orientation > 8) {
    return "an orientation of " + std::to_string(facts.orientation);
  }
  if (facts.storedWidth < 0 || facts.storedHeight < 0) return "a negative size";
  // Orientations 5 to 8 are the EXIF ones that include a quarter turn, so the sides swap: stored
  // at 400 x 300 with orientation 6, the picture must show as 300 x 400.
  const bool turned = facts.orientation >= 5;
  if (facts.width != (turned ? facts.storedHeight : facts.storedWidth) ||
      facts.height != (turned ? facts.storedWidth : facts.storedHeight)) {
    return "the size as shown is not the stored size as turned";
  }
  if (std::string failure = CheckMeta(facts.meta); !failure.empty()) return failure;
  if (facts.type.empty() && !facts.meta.Empty()) return "bytes that are no picture have metadata";
  // The text readers get the raw bytes too, first byte included, even after the picture checks
  // have passed.
  return CheckTextReaders(bytes);
}

}  // namespace velmora
