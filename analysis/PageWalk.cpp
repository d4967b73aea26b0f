// The walk's steps: what each arriving page adds to the set of pictures and to the steps to
// give. Start at Arrived.
#include "analysis/PageWalk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "analysis/NextPage.h"
#include "analysis/UrlHelpers.h"

namespace velmora {

namespace {

// Two shapes are one when their sides' ratios differ by at most this share.
constexpr double kSameShape = 0.1;
// A picture whose one side is more than this many times the other is a banner or a strip.
constexpr int kMostStretch = 3;

// True for the front page of a site: no path beyond "/", no query.
bool IsFrontPage(const std::string& url) {
  const std::string key = PageAddressKey(url);
  const std::size_t authority = key.find("//");
  if (authority == std::string::npos) return false;
  const std::size_t path = key.find_first_of("/?", authority + 2);
  return path == std::string::npos || key.compare(path, std::string::npos, "/") == 0;
}

// The base a page's references resolve against.
std::string BaseOf(const AnalysedPage& page, const std::string& location) {
  const PageSnapshot& read = *page.snapshot;
  return !read.baseUrl.empty() ? read.baseUrl : location;
}

bool SameShape(int w1, int h1, int w2, int h2) {
  const double a = static_cast<double>(w1) * h2;
  const double b = static_cast<double>(w2) * h1;
  return std::abs(a - b) <= kSameShape * std::max(a, b);
}

bool Stretched(const CensusImage& picture) {
  const std::int64_t width = picture.width;
  const std::int64_t height = picture.height;
  return width > kMostStretch * height || height > kMostStretch * width;
}

// The full picture among the pictures of a page a thumbnail led to: the largest of those new to
// the walk (a logo or a related thumbnail is known already), never an icon or a banner, of the
// thumbnail's shape where sizes tell, larger than the thumbnail, a background only when nothing
// else will do. A picture whose height is unknown (a srcset candidate the engine did not load) is
// taken to have the thumbnail's shape. Nothing when no new picture will do.
std::optional<std::size_t> FullPictureAmong(const std::vector<PictureEntry>& entries,
                                            const PictureSet& known, int thumbWidth,
                                            int thumbHeight) {
  const bool thumbKnown = thumbWidth > 0 && thumbHeight > 0;
  std::optional<std::size_t> best;
  std::pair<int, std::uint64_t> bestKey{-1, 0};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CensusImage& picture = entries[i].picture;
    const bool heightKnown = picture.height > 0;
    if (picture.width <= 0 || picture.kind == ImageKind::Icon ||
        (heightKnown && Stretched(picture)) || known.Holds(entries[i])) {
      continue;
    }
    const bool shaped = !heightKnown || !thumbKnown ||
                        SameShape(picture.width, picture.height, thumbWidth, thumbHeight);
    const int rank = (picture.kind == ImageKind::Background ? 0 : 2) + (shaped ? 1 : 0);
    const std::uint64_t width = static_cast<std::uint64_t>(picture.width);
    const std::uint64_t height = heightKnown  ? static_cast<std::uint64_t>(picture.height)
                                 : thumbKnown ? width * static_cast<std::uint64_t>(thumbHeight) /
                                                    static_cast<std::uint64_t>(thumbWidth)
                                              : width;
    // A full picture is larger than its thumbnail.
    if (thumbKnown && width * height <= static_cast<std::uint64_t>(thumbWidth) *
                                            static_cast<std::uint64_t>(thumbHeight)) {
      continue;
    }
    const std::pair<int, std::uint64_t> key{rank, width * height};
    if (key > bestKey) {
      bestKey = key;
      best = i;
    }
  }
  return best;
}

}  // namespace

PageWalk::PageWalk(SharedAnalysis first, WalkChoice choice) : choice_(choice) {
  choice_.pages = std::clamp(choice_.pages, 1, kMostWalkPages);
  if (!first) first = BlankAnalysis();
  const std::string& location = first->snapshot->locationUrl;
  site_ = SiteOf(location);
  if (!location.empty()) seen_.insert(PageAddressKey(location));
  pictures_.AddPage(first->entries, location);
  FollowGalleryPage(*first, location);
}

std::vector<WalkStep> PageWalk::Next(std::size_t room) {
  std::vector<WalkStep> steps;
  while (steps.size() < room && (!nextPages_.empty() || !others_.empty())) {
    std::deque<Step>& from = !nextPages_.empty() ? nextPages_ : others_;
    Step step = std::move(from.front());
    from.pop_front();
    steps.push_back(step.step);
    const std::string address = step.step.address;
    out_.emplace(address, std::move(step));
  }
  return steps;
}

void PageWalk::Arrived(const std::string& address, const AnalysedPage& page) {
  Step step;
  if (!Finish(address, step)) return;
  ++done_;
  const std::string location =
      page.snapshot->locationUrl.empty() ? address : page.snapshot->locationUrl;
  switch (step.step.why) {
    case WalkStep::Why::Feed:
      // The same page, scrolled: what it brought in as it went joins, and is followed.
      pictures_.AddPage(page.entries, location);
      FollowGalleryPage(page, location);
      return;
    case WalkStep::Why::NextPage: {
      // A load that ended on a page seen already (a redirect back) is a loop: the chain ends.
      const std::string key = PageAddressKey(location);
      if (key != PageAddressKey(address) && !seen_.insert(key).second) return;
      const std::size_t before = pictures_.Size();
      pictures_.AddPage(page.entries, location);
      if (pictures_.Size() > before) FollowGalleryPage(page, location);
      return;
    }
    case WalkStep::Why::FullPicture: {
      // The picture alone, at the address given or where that led: its facts are the entry's.
      const std::string& given = step.step.address;
      if (page.entries.size() == 1) {
        const std::string key = PageAddressKey(page.entries.front().picture.url);
        if ((key == PageAddressKey(given) || key == PageAddressKey(location)) &&
            pictures_.FillIn(given, page.entries.front().picture)) {
          return;
        }
      }
      if (page.entries.empty()) {
        failures_.push_back({given, "no picture at this address"});
        return;
      }
      AddLinkedPage(step, page, location);
      return;
    }
    case WalkStep::Why::PhotoPage:
      AddLinkedPage(step, page, location);
      return;
  }
}

void PageWalk::Failed(const std::string& address, const std::string& why) {
  Step step;
  if (!Finish(address, step)) return;
  ++done_;
  failures_.push_back({address, why});
}

void PageWalk::Cancel() {
  cancelled_ = true;
  // Kept for a walk that goes on (Widen): what was out is to be loaded again.
  for (auto& [address, step] : out_) {
    (step.step.why == WalkStep::Why::NextPage ? nextPages_ : others_).push_back(std::move(step));
  }
  out_.clear();
  stopped_.insert(stopped_.end(), std::make_move_iterator(nextPages_.begin()),
                  std::make_move_iterator(nextPages_.end()));
  stopped_.insert(stopped_.end(), std::make_move_iterator(others_.begin()),
                  std::make_move_iterator(others_.end()));
  nextPages_.clear();
  others_.clear();
}

bool PageWalk::Done() const {
  return nextPages_.empty() && others_.empty() && out_.empty();
}

PageWalk::Progress PageWalk::Now() const {
  return {done_, found_, pictures_.Size()};
}

void PageWalk::FollowGalleryPage(const AnalysedPage& page, const std::string& location) {
  const ReferenceResolver resolver(BaseOf(page, location));
  const std::optional<std::string> next = NextPage(page.Source(), location, resolver);
  if (next && (choice_.anySite || SameSite(*next))) {
    if (galleryPages_ < choice_.pages) {
      if (Give(*next, WalkStep::Why::NextPage, {})) ++galleryPages_;
    } else {
      heldNext_ = *next;
    }
  } else if (!next && !feedGiven_ && galleryPages_ < choice_.pages && !cancelled_ &&
             IsWebAddress(location)) {
    feedGiven_ = true;
    ++found_;
    Step feed;
    feed.step = {location, WalkStep::Why::Feed};
    nextPages_.push_back(std::move(feed));
  }
  std::vector<Step> steps;
  for (const ThumbnailLink& link : page.thumbnailLinks) {
    const std::optional<std::size_t> at = EntryWithAddress(page.entries, link.targetUrl);
    if (!at) continue;
    const CensusImage& picture = page.entries[*at].picture;
    if (picture.url == link.targetUrl && !picture.loaded) {
      steps.push_back(
          Step{WalkStep{link.targetUrl, WalkStep::Why::FullPicture}, link.thumbnailUrl});
    }
  }
  for (const ThumbnailLink& link : PhotoPageLinks(page.Source(), resolver)) {
    if ((choice_.anySite || SameSite(link.targetUrl)) && !IsFrontPage(link.targetUrl)) {
      steps.push_back(Step{WalkStep{link.targetUrl, WalkStep::Why::PhotoPage}, link.thumbnailUrl});
    }
  }
  for (Step& step : steps) {
    if (choice_.fullPictures) {
      Give(step.step.address, step.step.why, step.thumbnail);
    } else {
      heldSteps_.push_back(std::move(step));
    }
  }
}

void PageWalk::Widen(WalkChoice choice) {
  cancelled_ = false;
  for (Step& step : stopped_) {
    (step.step.why == WalkStep::Why::NextPage ? nextPages_ : others_).push_back(std::move(step));
  }
  stopped_.clear();
  choice_.pages = std::max(choice_.pages, std::clamp(choice.pages, 1, kMostWalkPages));
  if (choice.fullPictures && !choice_.fullPictures) {
    choice_.fullPictures = true;
    for (const Step& step : heldSteps_) Give(step.step.address, step.step.why, step.thumbnail);
    heldSteps_.clear();
  }
  if (!heldNext_.empty() && galleryPages_ < choice_.pages) {
    if (Give(heldNext_, WalkStep::Why::NextPage, {})) ++galleryPages_;
    heldNext_.clear();
  }
}

void PageWalk::AddLinkedPage(const Step& step, const AnalysedPage& page,
                             const std::string& location) {
  // The thumbnail's size, where its entry knows it.
  int thumbWidth = 0;
  int thumbHeight = 0;
  if (const std::optional<std::size_t> at = pictures_.Find(step.thumbnail)) {
    const PictureEntry& entry = pictures_.Entries()[*at];
    const std::string key = ComparableAddress(step.thumbnail);
    if (ComparableAddress(entry.picture.url) == key) {
      thumbWidth = entry.picture.width;
      thumbHeight = entry.picture.height;
    }
    for (const PictureVariant& other : entry.others) {
      if (ComparableAddress(other.url) == key) {
        thumbWidth = other.width;
        thumbHeight = other.height;
      }
    }
  }
  std::optional<std::size_t> lead = EntryWithAddress(page.entries, step.step.address);
  if (!lead) lead = FullPictureAmong(page.entries, pictures_, thumbWidth, thumbHeight);
  pictures_.AddLinkedPage(page.entries, location, step.thumbnail, lead);
}

bool PageWalk::Give(const std::string& address, WalkStep::Why why, const std::string& thumbnail) {
  if (cancelled_ || !IsWebAddress(address)) return false;
  if (!seen_.insert(PageAddressKey(address)).second) return false;
  ++found_;
  Step step;
  step.step.address = address;
  step.step.why = why;
  step.thumbnail = thumbnail;
  (why == WalkStep::Why::NextPage ? nextPages_ : others_).push_back(std::move(step));
  return true;
}

bool PageWalk::SameSite(const std::string& address) const {
  return !site_.empty() && SiteOf(address) == site_;
}

bool PageWalk::Finish(const std::string& address, Step& step) {
  if (cancelled_) return false;
  auto found = out_.find(address);
  if (found == out_.end()) {
    const std::string key = PageAddressKey(address);
    found = std::find_if(out_.begin(), out_.end(),
                         [&](const auto& given) { return PageAddressKey(given.first) == key; });
  }
  if (found == out_.end()) return false;
  step = std::move(found->second);
  out_.erase(found);
  return true;
}

}  // namespace velmora
