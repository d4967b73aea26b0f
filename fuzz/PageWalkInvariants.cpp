#include "fuzz/PageWalkInvariants.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/ImageScanner.h"
#include "analysis/NextPage.h"
#include "analysis/PageWalk.h"
#include "analysis/UrlHelpers.h"
#include "fuzz/InvariantSupport.h"

namespace velmora {

namespace {

// Steps past this many end the walk with Cancel: the walk must stop by itself before that.
constexpr std::size_t kMostSteps = 400;
// Gallery pages in a walk.
constexpr int kWalkPages = 4;

// The page at `address` made of the markup: its pictures loaded at sizes their addresses give.
SharedAnalysis PageAt(const std::string& markup, const std::string& address, bool picture) {
  PageSnapshot read;
  read.bodyHtml = picture ? "<img src=\"" + address + "\">" : markup;
  read.locationUrl = address;
  const SharedAnalysis plain = AnalyzePage(read, WorkFiles::InMemory());
  for (const CensusImage& image : plain->census) {
    const std::size_t seed = std::hash<std::string>{}(image.url);
    LoadedPicture loaded;
    loaded.url = image.url;
    loaded.mimeType = "image/png";
    loaded.bytes = 100 + seed % 1000;
    loaded.width = static_cast<int>(1 + seed % 1700);
    loaded.height = static_cast<int>(1 + (seed >> 12) % 1300);
    loaded.contentHash = seed % 7 == 0 ? "shared" : "";
    read.loadedPictures.push_back(loaded);
  }
  return AnalyzePage(std::move(read), WorkFiles::InMemory());
}

// An address as pictures compare: the fragment of a web address does not count.
std::string PictureKey(const std::string& url) {
  std::string key = ComparableAddress(url);
  if (!invariants::StartsWithNoCase(key, "data:")) key.resize(std::min(key.size(), key.find('#')));
  return key;
}

// Every picture of the pages that arrived is in the set, by some address of its entry.
std::string CheckNothingLost(const PageWalk& walk, const std::set<std::string>& pictures) {
  std::set<std::string> held;
  for (const PictureEntry& entry : walk.Entries()) {
    held.insert(PictureKey(entry.picture.url));
    for (const PictureVariant& other : entry.others) held.insert(PictureKey(other.url));
  }
  for (const std::string& key : pictures) {
    if (!held.contains(key)) return "a picture of a page was lost: " + key;
  }
  return "";
}

std::string CheckEntries(const PageWalk& walk, const std::string& firstPage) {
  std::set<std::string> urls;
  for (const PictureEntry& entry : walk.Entries()) {
    if (!urls.insert(entry.picture.url).second) return "a URL in two entries: " + entry.picture.url;
    for (const PictureVariant& other : entry.others) {
      if (other.url == entry.picture.url) return "an entry lists its own URL: " + other.url;
      if (!urls.insert(other.url).second) return "a URL in two entries: " + other.url;
    }
    if (entry.page.empty() && !firstPage.empty()) return "an entry names no page";
  }
  const PageWalk::Progress now = walk.Now();
  if (now.pictures != walk.Entries().size()) return "the progress counts other pictures";
  if (now.pagesDone > now.pagesFound) return "more pages done than found";
  return "";
}

}  // namespace

std::string CheckPageWalkInvariants(const std::string& markup, const std::string& pageUrl,
                                    unsigned options) {
  const ReferenceResolver resolver(pageUrl);
  const std::string self = PageAddressKey(pageUrl);
  if (const std::optional<std::string> next = NextPage(markup, pageUrl, resolver)) {
    if (!IsWebAddress(*next)) return "a next page off the web: " + *next;
    if (PageAddressKey(*next) == self) return "the next page is the page itself: " + *next;
  }
  for (const ThumbnailLink& link : PhotoPageLinks(markup, resolver)) {
    if (!IsWebAddress(link.targetUrl) || NamesImageFile(link.targetUrl)) {
      return "a photo page link to " + link.targetUrl;
    }
  }

  WalkChoice choice;
  choice.fullPictures = (options & 1) != 0;
  choice.anySite = (options & 2) != 0;
  choice.pages = kWalkPages;
  const std::size_t room = 1 + ((options >> 2) & 3);
  const SharedAnalysis first = PageAt(markup, pageUrl, false);
  PageWalk walk(first, choice);
  std::set<std::string> pictures;  // of every page added, by PictureKey
  const auto expect = [&pictures](const AnalysedPage& page) {
    for (const CensusImage& image : page.census) pictures.insert(PictureKey(image.url));
  };
  expect(*first);
  std::set<std::string> given;
  int feeds = 0;
  std::uint64_t version = walk.Version();
  std::vector<PictureEntry> before = walk.Entries();
  while (!walk.Done()) {
    if (given.size() >= kMostSteps) {
      walk.Cancel();
      if (!walk.Done() || !walk.Next(room).empty()) return "a cancelled walk goes on";
      break;
    }
    const std::vector<WalkStep> steps = walk.Next(room);
    if (steps.empty()) return "a walk that is not done gives nothing";
    if (steps.size() > room) return "more steps than room";
    for (const WalkStep& step : steps) {
      if (!IsWebAddress(step.address)) return "a step off the web: " + step.address;
      // A gallery page without a next page is given again, once in a walk, to be scrolled.
      if (step.why == WalkStep::Why::Feed) {
        if (++feeds > 1) return "more than one feed in a walk";
        if (PageAddressKey(step.address) != self && !given.contains(PageAddressKey(step.address)))
          return "a feed of a page never walked: " + step.address;
        continue;
      }
      if (PageAddressKey(step.address) == self) return "a step to the first page";
      if (!given.insert(PageAddressKey(step.address)).second) {
        return "an address given twice: " + step.address;
      }
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const WalkStep& step = steps[i];
      if (i % 3 == 2) {
        walk.Failed(step.address, "refused");
      } else {
        const bool picture = step.why == WalkStep::Why::FullPicture;
        const SharedAnalysis page = PageAt(markup, step.address, picture);
        walk.Arrived(step.address, *page);
        expect(*page);
      }
    }
    const std::size_t kept = walk.UnchangedBefore(version);
    if (kept > before.size() || kept > walk.Entries().size()) return "more kept than there were";
    for (std::size_t i = 0; i < kept; ++i) {
      if (walk.Entries()[i].picture.url != before[i].picture.url ||
          walk.Entries()[i].others.size() != before[i].others.size()) {
        return "an entry changed that a version kept: " + before[i].picture.url;
      }
    }
    version = walk.Version();
    before = walk.Entries();
    if (std::string failure = CheckEntries(walk, pageUrl); !failure.empty()) return failure;
    if (std::string failure = CheckNothingLost(walk, pictures); !failure.empty()) return failure;
  }
  if (walk.Now().pagesDone != walk.Now().pagesFound && given.size() < kMostSteps) {
    return "a finished walk left pages undone";
  }
  return CheckEntries(walk, pageUrl);
}

}  // namespace velmora
