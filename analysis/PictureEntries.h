// Choosing among a page's pictures: one entry per picture however many addresses it has, which
// entries a filter lets through, and in which order. The Images tool of the window and
// velmora-analyze make their choices through these functions, so both give the same pictures
// in the same order.
//
// Start at ChoosePictures: census (ImageCensus.h) -> OnePerPicture -> ChoosePictures ->
// NamesForSaving (SaveNames.h).
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ImageCensus.h"
#include "analysis/PictureTypes.h"

namespace velmora {

class ReferenceResolver;

// True for what no reader sees as a picture: one known to be at most 2 x 2 pixels (a spacer or a
// tracking pixel), one whose file name, without extension, is a tracker's ("pixel", "1x1",
// "spacer", "blank", "clear", "transparent", "beacon", "track", "tracking"), or one served by a
// tracker: a host whose first label is "pixel", "beacon", "track", "tracking" or "tracker", or
// one of a few hosts that serve nothing else (ad and analytics counters) or a host below them.
bool LooksLikeTrackingPixel(const CensusImage& picture);

// Another address of a picture, with its size where known (0 when not).
struct PictureVariant {
  std::string url;
  int width = 0;
  int height = 0;
};

// One picture as the Images tool lists it: the largest form known (the one shown and saved) and
// every other address it has on the page.
struct PictureEntry {
  CensusImage picture;
  std::vector<PictureVariant> others;
  // The address of the page it was found on; "" for the page analysed itself.
  std::string page{};
};

// A picture of the page that is the content of a link to an image file: the picture's census
// URL and the link's absolute URL.
struct ThumbnailLink {
  std::string thumbnailUrl;
  std::string targetUrl;
};

// Each <img> of the markup inside an <a href> whose address's path ends in an image file's
// extension (the links of the linked-image pair), in page order.
std::vector<ThumbnailLink> ThumbnailLinks(std::string_view markup,
                                          const ReferenceResolver& resolver);

// The same for the links whose absolute address `follows` accepts: each <img> of the markup
// inside such an <a href>, with its census URL (when that is not the link's own address).
std::vector<ThumbnailLink> LinkedPictures(std::string_view markup,
                                          const ReferenceResolver& resolver,
                                          const std::function<bool(const std::string&)>& follows);

// One entry per picture, in page order (an entry stands where the first of its forms stood):
//  - census entries that share an address (one's URL is among another's alsoAt) or have the
//    same content hash are one entry with all their addresses;
//  - a thumbnail (by its URL or one of its other URLs) that links to another picture becomes
//    one entry with that picture, which is shown, unless both sizes are known and the linked
//    one is the smaller. A linked picture the census does not hold gets an entry of its own
//    kind (the thumbnail's) with its size unknown.
// The others of an entry are its other forms and every alsoAt (srcset candidates, src), each
// address once, smallest known width first and unknown sizes last. "Larger" compares areas
// where both heights are known, else widths.
std::vector<PictureEntry> OnePerPicture(const std::vector<CensusImage>& census,
                                        const std::vector<ThumbnailLink>& links = {});

// An address as a browser loads it, for comparing addresses: resolved as ReferenceResolver
// resolves an absolute reference (scheme and host in lower case, default ports dropped, what a
// URL cannot hold percent-encoded); the text itself when it does not resolve.
std::string ComparableAddress(std::string_view url);

// The first entry that has the picture at `url`, as its own address or one of its others, the
// addresses compared as ComparableAddress makes them: the address of a link to a picture, as the
// engine reports it, finds the picture's entry. Nothing when no entry has it.
std::optional<std::size_t> EntryWithAddress(const std::vector<PictureEntry>& entries,
                                            std::string_view url);

// What an entry's others add, for a caption: "also 320 w, 640 w" (a width where it is known and
// differs from the picture's, else the file name); "" when it has none.
std::string AlsoText(const PictureEntry& entry);

struct PictureFilter {
  // At least this many pixels wide and high. A picture whose size is unknown passes only a
  // minimum of 0: "at least 400 px" never brings in what may be an icon.
  int minWidth = 0;
  int minHeight = 0;
  // The types let through; every type when none is set.
  std::bitset<kPictureTypeCount> types;
  // Text that the picture's address or one of its others must hold, in any letter case.
  std::string contains;
  // Leaves out what LooksLikeTrackingPixel says.
  bool hideTracking = false;
  // Lets through only a picture whose own file names its creator or a licence (meta.creator or
  // meta.licence). The licence a page declares does not count: it says what the page allows,
  // not who made the picture or on what terms its file may travel on its own.
  bool withCreator = false;

  bool Passes(const PictureEntry& entry) const;
  bool ChoosesAll() const noexcept {
    return minWidth <= 0 && minHeight <= 0 && types.none() && contains.empty() && !hideTracking &&
           !withCreator;
  }
};

enum class PictureOrder {
  Page,   // as the page shows them
  Area,   // largest first by pixel area; unknown sizes last
  Bytes,  // largest file first; unknown sizes last
  Type,   // by type, in the order of PictureType
  Taken,  // by the time it was taken (meta.taken), oldest first; unknown or unreadable last
};

// "page", "area", "bytes", "type", "taken".
std::string_view PictureOrderName(PictureOrder order) noexcept;
std::optional<PictureOrder> PictureOrderNamed(std::string_view name) noexcept;

// The time of a picture's meta.taken as milliseconds since 1970-01-01T00:00:00Z, for ordering:
// an ISO 8601 date "2021-06-05", with a time "T14:03" or "T14:03:09" and its fraction ".25" (a
// space may stand for the "T"), then "Z" or an offset "+02:00" ("+0200", "+02"). A time without
// an offset is read as UTC; a month or day left out is the first ("2021" is its 1 January).
// Nothing for text that is not such a time or names no real day ("2021-02-30").
std::optional<std::int64_t> TakenMilliseconds(std::string_view taken) noexcept;

// The entries that pass the filter, as indexes into `entries`, in the order asked for; entries
// that compare equal keep page order.
std::vector<std::size_t> ChoosePictures(const std::vector<PictureEntry>& entries,
                                        const PictureFilter& filter, PictureOrder order);

}  // namespace velmora
