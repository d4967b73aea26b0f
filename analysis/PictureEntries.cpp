/*
 * Turns a page's image census into one entry per picture, then filters and orders those entries.
 * ThumbnailLinks and LinkedPictures walk the markup's tags and pair each picture inside a link
 * with the link's resolved target. OnePerPicture merges census items that share an address or a
 * content hash, and thumbnails with their targets, by union-find over a list of "forms".
 * ChoosePictures runs each entry through PictureFilter::Passes, which may call
 * LooksLikeTrackingPixel, and sorts by a key chosen per order; the "taken" key comes from
 * TakenMilliseconds. EntryWithAddress and AlsoText only read finished entries.
 */
#include "analysis/PictureEntries.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "analysis/HtmlTags.h"
#include "analysis/ImageScanner.h"
#include "analysis/TextSearch.h"
#include "analysis/UrlHelpers.h"
#include "common/KeptFiles.h"

namespace velmora {

namespace {

// Whole file-name stems, compared after lower-casing: "Pixel.gif" matches, "pixels.gif" does not.
constexpr std::array<std::string_view, 9> kTrackerNames{
    "pixel", "1x1", "spacer", "blank", "clear", "transparent", "beacon", "track", "tracking"};
// Compared only with a host's first label, and only when the host has a dot in it.
constexpr std::array<std::string_view, 5> kTrackerHostLabels{"pixel", "beacon", "track", "tracking",
                                                             "tracker"};
// Each one matches the host itself or any host below it, checked at a dot boundary.
constexpr std::array<std::string_view, 9> kTrackerHosts{
    "doubleclick.net",       "google-analytics.com", "googletagmanager.com",
    "scorecardresearch.com", "quantserve.com",       "bat.bing.com",
    "analytics.twitter.com", "ct.pinterest.com",     "px.ads.linkedin.com"};

// A spacer or a tracking pixel is at most this wide and high.
constexpr int kTinySide = 2;

// Indexed by the PictureOrder value, so these names must stay in the enum's order: Page, Area,
// Bytes, Type, Taken.
constexpr std::array<std::string_view, 5> kOrderNames{"page", "area", "bytes", "type", "taken"};

// A negative size counts as 0, so an unknown width or height gives area 0. The product is taken in
// 64 bits, so two int sides cannot overflow it.
std::uint64_t Area(const CensusImage& picture) {
  return static_cast<std::uint64_t>(std::max(picture.width, 0)) *
         static_cast<std::uint64_t>(std::max(picture.height, 0));
}

// Reads `count` digits at `at` into `value` and steps over them; false when they are not there.
bool ReadDigits(std::string_view text, std::size_t& at, int count, int& value) {
  // Callers keep `at` at most text.size(), so the subtraction cannot wrap. Fewer than `count`
  // characters left fails.
  if (text.size() - at < static_cast<std::size_t>(count)) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    // On failure `value` may hold some digits already read; every caller then drops the whole
    // parse.
    if (!g_ascii_isdigit(text[at + i])) return false;
    value = value * 10 + (text[at + i] - '0');
  }
  at += static_cast<std::size_t>(count);
  return true;
}

// Reads `separator` then `count` digits; true with nothing read at the end of the text or before
// one of `ends`, where the part is left out.
bool ReadPart(std::string_view text, std::size_t& at, std::string_view separators, int count,
              std::string_view ends, int& value) {
  // Returning true leaves `value` at the caller's default. That is how a month, day or seconds
  // left out become 1, 1 or 0.
  if (at == text.size() || ends.find(text[at]) != std::string_view::npos) return true;
  if (separators.find(text[at]) == std::string_view::npos) return false;
  ++at;
  return ReadDigits(text, at, count, value);
}

// The days from 1970-01-01 to a day of the Gregorian calendar.
std::int64_t DaysSince1970(int year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at a year's end. Years below 1 are rejected before this is called, so y is never
  // negative and the truncating divisions act as floors.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = y / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // The day within the March-based year. For 1 January: month 1 + 9 = 10, and (153 * 10 + 2) / 5 =
  // 306.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  // 146097 is the days in 400 Gregorian years. Worked for 1970-01-01: y = 1969, era = 4, yearOfEra
  // = 369, dayOfYear = 306. Then 584388 + 134685 + 92 - 3 + 306 = 719468, so subtracting 719468
  // gives day 0.
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

}  // namespace

// The size test comes first. A width or height of 0 or less (unknown) never counts as tiny.
bool LooksLikeTrackingPixel(const CensusImage& picture) {
  if (picture.width > 0 && picture.height > 0 && picture.width <= kTinySide &&
      picture.height <= kTinySide) {
    return true;
  }
  const std::string name = FileNameOfUri(picture.url);
  const std::size_t dot = name.rfind('.');
  // With no dot, rfind gives npos and substr keeps the whole name. A name that starts with its
  // only dot (".png") also keeps the whole name as its stem.
  const std::string stem = text::AsciiLowerCopy(dot == 0 ? name : name.substr(0, dot));
  if (std::find(kTrackerNames.begin(), kTrackerNames.end(), stem) != kTrackerNames.end()) {
    return true;
  }
  const std::string host = UrlHost(picture.url);
  // The text before the first dot, or the whole host when there is none; the dot test below then
  // rejects a single-label host.
  const std::string_view label = std::string_view(host).substr(0, host.find('.'));
  if (host.find('.') != std::string::npos &&
      std::find(kTrackerHostLabels.begin(), kTrackerHostLabels.end(), label) !=
          kTrackerHostLabels.end()) {
    return true;
  }
  return std::any_of(kTrackerHosts.begin(), kTrackerHosts.end(), [&](std::string_view tracker) {
    // "stats.doubleclick.net" matches. "notdoubleclick.net" does not, because the character before
    // the suffix must be a dot.
    return host == tracker || (host.size() > tracker.size() && host.ends_with(tracker) &&
                               host[host.size() - tracker.size() - 1] == '.');
  });
}

std::vector<ThumbnailLink> ThumbnailLinks(std::string_view markup,
                                          const ReferenceResolver& resolver) {
  // Follows only links whose target is linkable and names an image file.
  return LinkedPictures(markup, resolver, [](const std::string& target) {
    return IsLinkableUrl(target) && NamesImageFile(target);
  });
}

std::vector<ThumbnailLink> LinkedPictures(std::string_view markup,
                                          const ReferenceResolver& resolver,
                                          const std::function<bool(const std::string&)>& follows) {
  std::vector<ThumbnailLink> links;
  // The open link's href, resolved when a picture inside it first asks for it.
  std::optional<std::string> href;
  // The resolved target of the open link. It is kept for later pictures in the same link and
  // cleared by the next a tag, start or end.
  std::optional<std::string> link;
  html::ForEachTag(markup, [&](const html::Tag& tag) {
    if (tag.Name() == "a") {
      link.reset();
      // An end tag clears href, so pictures after </a> are not linked. A nested <a> replaces the
      // outer link.
      href = tag.IsEnd() ? std::nullopt : tag.Value("href");
      return;
    }
    if (tag.IsEnd() || (tag.Name() != "img" && tag.Name() != "image")) return;
    // Resolution happens once per link. The first picture resolves href and clears it, and later
    // pictures in the same link reuse `link`. A rejected target leaves both empty, so the link's
    // remaining pictures are skipped.
    if (href) {
      link = resolver.Resolve(*href, false);
      if (link && !follows(*link)) link.reset();
      href.reset();
    }
    if (!link) return;
    // The thumbnail's census URL: the element read by the census's own rules.
    ImageElement element;
    // The tag name is set to "img", so an SVG <image> is read by the same census rules.
    element.tag = "img";
    for (const html::RawAttribute& a : tag.Attributes()) {
      const std::string key = text::AsciiLowerCopy(a.name);
      // Attribute names are lower-cased and only the first occurrence of each is kept.
      if (element.Attribute(key) == nullptr) element.attributes.emplace_back(key, *tag.Value(key));
    }
    // A fresh builder for each picture, so the URLs taken are this picture's alone. Its src and
    // srcset candidates may give several.
    ImageCensusBuilder census(resolver);
    census.Add(element);
    for (const CensusImage& image : census.Take()) {
      // A census URL equal to the link target adds no pair.
      if (image.url != *link) links.push_back({image.url, *link});
    }
  });
  return links;
}

std::vector<PictureEntry> OnePerPicture(const std::vector<CensusImage>& census,
                                        const std::vector<ThumbnailLink>& links) {
  // The forms of the pictures: the census's entries, then linked pictures the census lacks.
  std::vector<const CensusImage*> forms;
  std::vector<CensusImage> linkedOnly;
  // At most one push_back per link, so the vector never reallocates and the pointers in `forms`
  // stay valid.
  linkedOnly.reserve(links.size());  // `forms` points into it
  std::vector<std::size_t> place;    // where in the page a form stands
  std::vector<bool> linkTarget;
  std::vector<std::size_t> group;  // a form's group: the index of another form, or its own
  for (std::size_t i = 0; i < census.size(); ++i) {
    forms.push_back(&census[i]);
    place.push_back(i);
    group.push_back(i);
  }
  linkTarget.assign(forms.size(), false);
  // True when form a is known to be larger than form b, or is a linked picture of unknown size
  // (a link from a picture leads to its larger form) and b is not.
  const auto larger = [&](std::size_t a, std::size_t b) {
    // Both widths known: compare areas when both heights are known, else widths. Only a's width
    // unknown: a is larger only if it is a link target and b is not. Only b's width unknown: a is
    // larger unless b is a link target. With both unknown, the first rule applies.
    const CensusImage& x = *forms[a];
    const CensusImage& y = *forms[b];
    if (x.width <= 0 || y.width <= 0) {
      return x.width <= 0 ? linkTarget[a] && !linkTarget[b] : !linkTarget[b];
    }
    return x.height > 0 && y.height > 0 ? Area(x) > Area(y) : x.width > y.width;
  };
  const auto root = [&](std::size_t i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  // Joining two forms already in one group changes nothing.
  const auto join = [&](std::size_t a, std::size_t b) { group[root(b)] = root(a); };

  // Keys point into the census and the links.
  std::unordered_map<std::string_view, std::size_t> byUrl;
  std::unordered_map<std::string_view, std::size_t> byHash;
  const auto addAddress = [&](std::string_view url, std::size_t i) {
    // An address seen twice, whether as a URL or in an alsoAt, joins the two items; the first
    // index keeps the key.
    if (const auto [same, added] = byUrl.emplace(url, i); !added) join(same->second, i);
  };
  for (std::size_t i = 0; i < census.size(); ++i) {
    addAddress(census[i].url, i);
    for (const std::string& url : census[i].alsoAt) addAddress(url, i);
    // Empty hashes are skipped, so items without a hash are not all merged into one.
    if (census[i].contentHash.empty()) continue;
    if (const auto [same, added] = byHash.emplace(census[i].contentHash, i); !added) {
      join(same->second, i);
    }
  }
  for (const ThumbnailLink& link : links) {
    const auto thumbnail = byUrl.find(link.thumbnailUrl);
    // A link from a picture the census lacks is ignored.
    if (thumbnail == byUrl.end()) continue;
    const std::size_t small = thumbnail->second;
    auto target = byUrl.find(link.targetUrl);
    // An unseen target becomes a new form. It takes the thumbnail's page place and kind, and width
    // 0 (unknown). It goes into byUrl, so later links to the same target reuse it.
    if (target == byUrl.end()) {
      CensusImage image;
      image.url = link.targetUrl;
      image.name = ImageFileName(image.url);
      image.kind = forms[small]->kind;
      linkedOnly.push_back(std::move(image));
      forms.push_back(&linkedOnly.back());
      place.push_back(place[small]);
      linkTarget.push_back(false);
      group.push_back(forms.size() - 1);
      target = byUrl.emplace(link.targetUrl, forms.size() - 1).first;
    }
    const std::size_t large = target->second;
    // Skips pairs already in one group, and pairs where the target's size is known and the
    // thumbnail is larger. A newly made target has width 0, so it always joins.
    if (root(large) == root(small) || (forms[large]->width > 0 && larger(small, large))) continue;
    // The mark lets larger() prefer this form while its size is unknown.
    linkTarget[large] = true;
    join(small, large);
  }

  // The members of each group in page order; the entries in the order of their first member.
  std::vector<std::size_t> order(forms.size());
  std::iota(order.begin(), order.end(), 0);
  // The sort is stable over ascending indexes, so a linked-only form follows the census forms that
  // share its place.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return place[a] < place[b]; });
  std::unordered_map<std::size_t, std::size_t> entryOfGroup;
  std::vector<std::vector<std::size_t>> members;
  for (const std::size_t i : order) {
    // Entries are numbered in the order their first member appears, which puts entries in page
    // order.
    const auto [at, added] = entryOfGroup.emplace(root(i), members.size());
    if (added) members.emplace_back();
    members[at->second].push_back(i);
  }

  std::vector<PictureEntry> entries;
  entries.reserve(members.size());
  for (const std::vector<std::size_t>& entryForms : members) {
    // The largest form shows the picture.
    std::size_t shown = entryForms.front();
    for (const std::size_t i : entryForms) {
      if (larger(i, shown)) shown = i;
    }
    PictureEntry entry{*forms[shown], {}};
    // What the page and the file say of the picture, from another form where the one shown
    // says nothing (a thumbnail's alt text and caption for the full picture it links to).
    for (const std::size_t i : entryForms) {
      CensusImage& picture = entry.picture;
      if (picture.alt.empty()) picture.alt = forms[i]->alt;
      if (picture.title.empty()) picture.title = forms[i]->title;
      if (picture.caption.empty()) picture.caption = forms[i]->caption;
      if (picture.meta.Empty()) picture.meta = forms[i]->meta;
    }
    // The shown address is listed up front, so it never shows up among the others.
    std::unordered_set<std::string_view> listed{entry.picture.url};
    const auto add = [&](const std::string& url, int width, int height) {
      if (listed.insert(url).second) entry.others.push_back({url, width, height});
    };
    // Forms are added before any alsoAt. An address that is both keeps the form's size rather than
    // 0 x 0.
    for (const std::size_t i : entryForms) add(forms[i]->url, forms[i]->width, forms[i]->height);
    for (const std::size_t i : entryForms) {
      for (const std::string& url : forms[i]->alsoAt) add(url, 0, 0);
    }
    // Smallest first, unknown sizes last.
    std::stable_sort(entry.others.begin(), entry.others.end(),
                     [](const PictureVariant& a, const PictureVariant& b) {
                       // Known widths come before unknown ones, and smaller known widths first.
                       // Unknowns compare equal and keep their order. Widths 640, 0, 320 become
                       // 320, 640, 0.
                       return a.width > 0 && (b.width <= 0 || a.width < b.width);
                     });
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string ComparableAddress(std::string_view url) {
  // The base is empty, so only an absolute address resolves; anything else falls back to its own
  // text.
  const ReferenceResolver absolute("");
  return absolute.Resolve(url, false).value_or(std::string(url));
}

std::optional<std::size_t> EntryWithAddress(const std::vector<PictureEntry>& entries,
                                            std::string_view url) {
  // The address as written first; then as a browser writes it.
  const auto find = [&entries](const auto& same) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const PictureEntry& entry = entries[i];
      if (same(entry.picture.url) ||
          std::any_of(entry.others.begin(), entry.others.end(),
                      [&](const PictureVariant& other) { return same(other.url); })) {
        return i;
      }
    }
    return std::nullopt;
  };
  // The exact pass runs first. Only when it finds nothing does every address go through
  // ComparableAddress.
  if (const auto exact = find([url](const std::string& address) { return address == url; })) {
    return exact;
  }
  const std::string wanted = ComparableAddress(url);
  return find(
      [&wanted](const std::string& address) { return ComparableAddress(address) == wanted; });
}

std::string AlsoText(const PictureEntry& entry) {
  std::vector<std::string> parts;
  for (const PictureVariant& other : entry.others) {
    // With a picture 640 wide, an other 320 wide gives "320 w". An other of width 640, or of
    // unknown width, gives its file name.
    std::string part = other.width > 0 && other.width != entry.picture.width
                           ? std::to_string(other.width) + " w"
                           : ImageFileName(other.url);
    // When the file name is empty: "inline" for a data: URL, else the whole URL.
    if (part.empty()) part = text::StartsWithNoCase(other.url, "data:") ? "inline" : other.url;
    // Duplicate parts are dropped, so two 320-wide variants give one "320 w".
    if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
  }
  if (parts.empty()) return {};
  std::string out = "also ";
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? ", " : "") + parts[i];
  return out;
}

bool PictureFilter::Passes(const PictureEntry& entry) const {
  const CensusImage& picture = entry.picture;
  // An unknown size (0) fails any positive minimum.
  if ((minWidth > 0 && picture.width < minWidth) || (minHeight > 0 && picture.height < minHeight)) {
    return false;
  }
  // The bitset is indexed by the PictureType value.
  if (types.any() && !types.test(static_cast<std::size_t>(PictureTypeOf(picture)))) return false;
  if (withCreator && picture.meta.creator.empty() && picture.meta.licence.empty()) return false;
  if (!contains.empty() && !text::ContainsNoCase(picture.url, contains) &&
      std::none_of(entry.others.begin(), entry.others.end(), [&](const PictureVariant& other) {
        return text::ContainsNoCase(other.url, contains);
      })) {
    return false;
  }
  return !hideTracking || !LooksLikeTrackingPixel(picture);
}

// Fields sit at fixed positions: year 0–3, "-MM" ends at 7, "-DD" at 10, "THH" at 13, ":MM" at 16
// and ":SS" at 19. The checks on `at` below rely on these.
std::optional<std::int64_t> TakenMilliseconds(std::string_view taken) noexcept {
  while (!taken.empty() && g_ascii_isspace(taken.front())) taken.remove_prefix(1);
  while (!taken.empty() && g_ascii_isspace(taken.back())) taken.remove_suffix(1);
  std::size_t at = 0;
  int year = 0;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  constexpr std::string_view kZone = "Zz+-";
  // The day is read only when a month was read (at > 4).
  if (!ReadDigits(taken, at, 4, year) || !ReadPart(taken, at, "-", 2, "", month) ||
      (at > 4 && !ReadPart(taken, at, "-", 2, "", day))) {
    return std::nullopt;
  }
  // The time, only after a whole date.
  if (at < taken.size()) {
    // A time needs the whole date (at == 10). at == 13 after the minutes step means an hour
    // without minutes, which fails. Seconds may be left out before a zone character.
    if (at != 10 || !ReadPart(taken, at, "Tt ", 2, "", hour) ||
        !ReadPart(taken, at, ":", 2, "", minute) || at == 13 ||
        !ReadPart(taken, at, ":", 2, kZone, second)) {
      return std::nullopt;
    }
    // A fraction is read only after seconds (at == 19).
    if (at < taken.size() && (taken[at] == '.' || taken[at] == ',') && at == 19) {
      // A fraction of a second: its first three digits count.
      ++at;
      const std::size_t first = at;
      // After three digits the scale becomes 0, so further digits add nothing: ".25" gives 200 +
      // 50 = 250, and ".1234" gives 123.
      for (int scale = 100; at < taken.size() && g_ascii_isdigit(taken[at]); ++at, scale /= 10) {
        millisecond += (taken[at] - '0') * scale;
      }
      if (at == first) return std::nullopt;
    }
  }
  std::int64_t offsetMinutes = 0;
  // at > 10 only after a time was read. A zone straight after a date is caught earlier or by the
  // final check.
  if (at < taken.size() && at > 10) {
    const char sign = taken[at++];
    if (sign == 'Z' || sign == 'z') {
      if (at != taken.size()) return std::nullopt;
    } else if (sign == '+' || sign == '-') {
      int offsetHours = 0;
      int offsetMinute = 0;
      if (!ReadDigits(taken, at, 2, offsetHours)) return std::nullopt;
      if (at < taken.size()) {
        // The colon is optional: "+02:00", "+0200" and "+02" all read.
        if (taken[at] == ':') ++at;
        if (!ReadDigits(taken, at, 2, offsetMinute)) return std::nullopt;
      }
      if (offsetHours > 23 || offsetMinute > 59) return std::nullopt;
      // "-05:30" gives -330. Subtracting it below turns local time into UTC.
      offsetMinutes = (offsetHours * 60 + offsetMinute) * (sign == '-' ? -1 : 1);
    } else {
      return std::nullopt;
    }
  }
  // Checks run after the parse. g_date_valid_dmy rejects days such as 2021-02-30, and a second of
  // 60 is allowed.
  if (at != taken.size() || year < 1 ||
      !g_date_valid_dmy(static_cast<GDateDay>(day), static_cast<GDateMonth>(month),
                        static_cast<GDateYear>(year)) ||
      hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  const std::int64_t minutes =
      (DaysSince1970(year, month, day) * 24 + hour) * 60 + minute - offsetMinutes;
  // 1970-01-02T00:00:00.250Z: 1 day is 1440 minutes, 86400 seconds, so the result is 86400250 ms.
  return (minutes * 60 + second) * 1000 + millisecond;
}

std::string_view PictureOrderName(PictureOrder order) noexcept {
  // `order` must be a real enumerator, since it indexes the array unchecked.
  return kOrderNames[static_cast<std::size_t>(order)];
}

std::optional<PictureOrder> PictureOrderNamed(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kOrderNames.size(); ++i) {
    // Letter case is ignored. The index found becomes the enum value.
    if (text::EqualNoCase(name, kOrderNames[i])) return static_cast<PictureOrder>(i);
  }
  return std::nullopt;
}

std::vector<std::size_t> ChoosePictures(const std::vector<PictureEntry>& entries,
                                        const PictureFilter& filter, PictureOrder order) {
  // Each chosen entry with its key: larger first for sizes, the type's place for types.
  std::vector<std::pair<std::uint64_t, std::size_t>> chosen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!filter.Passes(entries[i])) continue;
    const CensusImage& picture = entries[i].picture;
    std::uint64_t key = 0;
    switch (order) {
      case PictureOrder::Page:
        break;
      case PictureOrder::Area:
        // Reversed so that larger areas sort first. An unknown area (0) gets the largest key and
        // sorts last; Bytes works the same way.
        key = std::numeric_limits<std::uint64_t>::max() - Area(picture);
        break;
      case PictureOrder::Bytes:
        key = std::numeric_limits<std::uint64_t>::max() - picture.bytes;
        break;
      case PictureOrder::Type:
        key = static_cast<std::uint64_t>(PictureTypeOf(picture));
        break;
      case PictureOrder::Taken:
        // Earlier first, before 1970 too; unknown after every time that can be written.
        key = std::numeric_limits<std::uint64_t>::max();
        if (const std::optional<std::int64_t> time = TakenMilliseconds(picture.meta.taken)) {
          // Flipping the top bit maps signed times onto unsigned order, so times before 1970 sort
          // before later ones.
          key = static_cast<std::uint64_t>(*time) ^ (std::uint64_t{1} << 63);
        }
        break;
    }
    chosen.emplace_back(key, i);
  }
  // Only keys are compared and the sort is stable, so ties keep page order; for Page every key is
  // 0.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> out;
  out.reserve(chosen.size());
  for (const auto& [key, index] : chosen) out.push_back(index);
  return out;
}

}  // namespace velmora
