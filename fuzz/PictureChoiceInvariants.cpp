/*
 * Checks, on any page markup and its URL, the rules kept by the picture census, its grouping into
 * entries, the picture orders, the save names and the page folder, and returns "" or a message for
 * the first rule broken. The census comes from the markup, with references resolved against the
 * page URL, and OnePerPicture groups it with the page's thumbnail links into entries; every later
 * check reads those entries. The checks run in a fixed order: URL counts, address lookup through
 * EntryWithAddress, each order of ChoosePictures, names for every pattern, the page folder, and
 * last CheckTakenInvariants on the same entries. Each check returns at its first failure, so a
 * later check runs only on input that passed the earlier ones.
 */
#include "fuzz/PictureChoiceInvariants.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <set>
#include <unordered_map>

#include "analysis/ImageCensus.h"
#include "analysis/PictureEntries.h"
#include "analysis/SaveNames.h"
#include "analysis/SavedPage.h"
#include "analysis/UrlHelpers.h"

namespace velmora {

namespace {

// Every part of the pattern language, with text that a name must keep safe.
constexpr const char* kPatterns[] = {"{name}", "{n}-{title}/{host}_{w}x{h}.{ext}", "../{title}",
                                     "{ext}", "{x}{}{"};

// Why `name` is no safe file name, or "".
std::string UnsafeName(const std::string& name) {
  // The checks run in order, and the first that fails gives the reason, so an empty name is
  // reported before any other fault.
  if (name.empty()) return "is empty";
  if (name == "." || name == "..") return "is a dot name";
  // The limit is in bytes, as size() counts them, and it is tested before the text is checked as
  // UTF-8.
  if (name.size() > NAME_MAX) return "is longer than NAME_MAX";
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    return "is not valid UTF-8";
  }
  for (const char c : name) {
    // The cast to unsigned char keeps the bytes of multi-byte UTF-8 characters (0x80 and up) from
    // reading as negative, and so as control characters; 0x7f is DEL.
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return "holds a slash or a control character";
    }
  }
  return "";
}

// A time read from a file's text, written again as UTC with its milliseconds, reads as the same
// time; the pictures ordered by the time taken (their file names standing for it) come oldest
// first, each once, the unknown last.
std::string CheckTakenInvariants(const std::string& markup, std::vector<PictureEntry> entries) {
  // The markup itself is tried as a time text, as well as each picture's name.
  std::vector<std::string> texts{markup};
  for (PictureEntry& entry : entries) {
    // Each entry's taken time is set to its own file name, so the Taken order below sorts by what
    // TakenMilliseconds reads from the names. The entries are a copy, so the caller's entries stay
    // as they were.
    entry.picture.meta.taken = entry.picture.name;
    texts.push_back(entry.picture.name);
  }
  for (const std::string& text : texts) {
    const std::optional<std::int64_t> time = TakenMilliseconds(text);
    if (!time) continue;
    // Floor division gives the whole seconds even before 1970: -1500 ms gives (-1500 - 999) / 1000
    // = -2 seconds, so the remainder -1500 - (-2000) = 500 fits the %03d field. Plain division
    // would give -1 and a remainder of -500.
    const std::int64_t seconds = *time >= 0 ? *time / 1000 : (*time - 999) / 1000;
    GDateTime* utc = g_date_time_new_from_unix_utc(seconds);
    // GLib gives NULL for a time it cannot hold as a date, so such a read time is reported rather
    // than written.
    if (utc == nullptr) return "the time of '" + text + "' is no day GLib knows";
    char again[64];
    std::snprintf(again, sizeof again, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ",
                  g_date_time_get_year(utc), g_date_time_get_month(utc),
                  g_date_time_get_day_of_month(utc), g_date_time_get_hour(utc),
                  g_date_time_get_minute(utc), g_date_time_get_second(utc),
                  static_cast<int>(*time - seconds * 1000));
    g_date_time_unref(utc);
    // The text written again carries the milliseconds and a Z, so reading it must give the very
    // same count; comparing the optionals also fails when the new text reads as no time at all.
    if (TakenMilliseconds(again) != time) {
      return "'" + text + "' read again as " + std::string(again) + " differs";
    }
  }
  const std::vector<std::size_t> chosen = ChoosePictures(entries, {}, PictureOrder::Taken);
  if (chosen.size() != entries.size()) return "order taken does not choose each entry";
  for (std::size_t i = 1; i < chosen.size(); ++i) {
    const auto before = TakenMilliseconds(entries[chosen[i - 1]].picture.meta.taken);
    const auto after = TakenMilliseconds(entries[chosen[i]].picture.meta.taken);
    // The order is broken by a known time after an unknown one, by a later time before an earlier
    // one, or by two equal times out of entry order. Two unknown times count as equal, so entries
    // 3 and 1, both unknown and chosen as 3 then 1, fail.
    if ((!before && after) || (before && after && *before > *after) ||
        (before == after && chosen[i - 1] > chosen[i])) {
      return "order taken puts " + entries[chosen[i - 1]].picture.name + " before " +
             entries[chosen[i]].picture.name;
    }
  }
  return "";
}

}  // namespace

std::string CheckPictureChoiceInvariants(const std::string& markup, const std::string& pageUrl) {
  const ReferenceResolver resolver(pageUrl);
  const std::vector<CensusImage> census = CensusFromMarkup(markup, resolver);
  const std::vector<PictureEntry> entries = OnePerPicture(census, ThumbnailLinks(markup, resolver));

  std::unordered_map<std::string, int> listed;
  for (const PictureEntry& entry : entries) {
    ++listed[entry.picture.url];
    for (const PictureVariant& other : entry.others) {
      if (other.url == entry.picture.url) return "an entry lists its own URL: " + other.url;
      ++listed[other.url];
    }
  }
  for (const CensusImage& image : census) {
    // Each census picture must sit in exactly one entry: 0 means it was lost in the grouping, and
    // 2 or more means it was put in two entries or twice in one.
    if (listed[image.url] != 1) {
      return "census URL in " + std::to_string(listed[image.url]) + " entries: " + image.url;
    }
  }

  // A link to any address of a picture finds an entry that has that address.
  for (const PictureEntry& entry : entries) {
    std::vector<std::string> addresses{entry.picture.url};
    for (const PictureVariant& other : entry.others) addresses.push_back(other.url);
    for (const std::string& address : addresses) {
      // EntryWithAddress is given only addresses that some entry holds, so it must find an entry.
      // The entry it finds must hold that address, as its picture or among its others, even when
      // it is not the entry the address came from.
      const std::optional<std::size_t> found = EntryWithAddress(entries, address);
      if (!found) return "no entry found for its address " + address;
      const PictureEntry& at = entries[*found];
      if (at.picture.url != address &&
          std::none_of(at.others.begin(), at.others.end(),
                       [&](const PictureVariant& other) { return other.url == address; })) {
        return "the entry found for " + address + " does not have it";
      }
    }
  }

  for (const PictureOrder order : {PictureOrder::Page, PictureOrder::Area, PictureOrder::Bytes,
                                   PictureOrder::Type, PictureOrder::Taken}) {
    const std::vector<std::size_t> chosen = ChoosePictures(entries, {}, order);
    // The set's size catches a repeated index and the vector's size catches one too many or too
    // few; together they demand as many distinct indices as there are entries.
    if (std::set<std::size_t>(chosen.begin(), chosen.end()).size() != entries.size() ||
        chosen.size() != entries.size()) {
      return "order " + std::string(PictureOrderName(order)) + " does not choose each entry once";
    }
    // Of these orders, only Area has its direction checked here, largest first; equal areas may
    // come in any order. The sides are widened to 64 bits before they are multiplied, so large
    // sides cannot overflow the product.
    for (std::size_t i = 1; order == PictureOrder::Area && i < chosen.size(); ++i) {
      const CensusImage& a = entries[chosen[i - 1]].picture;
      const CensusImage& b = entries[chosen[i]].picture;
      if (std::int64_t(a.width) * a.height < std::int64_t(b.width) * b.height) {
        return "order area puts a smaller picture first";
      }
    }
  }

  const std::string title = FindTitle(markup);
  std::vector<const CensusImage*> pictures;
  for (const PictureEntry& entry : entries) pictures.push_back(&entry.picture);
  // A pattern text that Parse refuses is skipped rather than reported.
  for (const char* text : kPatterns) {
    std::string error;
    const std::optional<NamePattern> pattern = NamePattern::Parse(text, error);
    if (!pattern) continue;
    std::set<std::string> seen;
    for (const std::string& name : NamesForSaving(pictures, *pattern, title)) {
      if (const std::string why = UnsafeName(name); !why.empty()) {
        return "pattern " + std::string(text) + ": the name '" + name + "' " + why;
      }
      // Names are compared after ASCII lowercasing, so two names that differ only in ASCII case
      // count as the same name. Other letters are compared as they are.
      gchar* folded = g_ascii_strdown(name.c_str(), -1);
      const bool added = seen.insert(folded).second;
      g_free(folded);
      if (!added) return "pattern " + std::string(text) + " names '" + name + "' twice";
    }
  }

  // Iterating a std::filesystem::path yields its parts, so the folder must have exactly two parts,
  // each a safe name: "host/title" gives 2, while a title that brought in another separator would
  // give 3.
  const std::filesystem::path folder = PageFolder(pageUrl, title);
  int parts = 0;
  for (const std::filesystem::path& part : folder) {
    ++parts;
    if (const std::string why = UnsafeName(part.string()); !why.empty()) {
      return "the page folder part '" + part.string() + "' " + why;
    }
  }
  if (parts != 2) return "the page folder '" + folder.string() + "' is not host/title";
  return CheckTakenInvariants(markup, entries);
}

}  // namespace velmora
