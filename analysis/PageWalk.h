// A walk over a gallery: from its first page to the next ones, and from each thumbnail to its
// full picture (an image file, or a page of its own that shows it), every picture found once.
// The walk is a state machine with no engine of its own: the engine side asks it for addresses
// to load (Next), loads each without a window, analyses it and hands the analysis back
// (Arrived), or says why it could not (Failed). The walk keeps addresses and facts, never a page.
//
// What is followed:
//  - gallery pages: the first page's next page (NextPage.h), that page's next, and so on, up to
//    `pages` pages in all; the chain stops at a page given already, a page of another site
//    (unless anySite), a page whose load went back to one seen (a loop), a page without a next
//    page, a page that failed, a page that brought no picture new to the walk (a site that
//    serves its last page for any number past it), or the count; a page without a next page,
//    while more pages are asked, may be an endless feed: it is given once more as a Feed step,
//    for the engine side to scroll up to `pages` screens before its census is taken (once in a
//    walk);
//  - with fullPictures, on every gallery page: each entry shown as a picture its thumbnail links
//    to, whose bytes the engine does not hold yet (a FullPicture step, of any site: pictures
//    often come from another host); and each picture inside a link to a page (PhotoPageLinks),
//    unless that page is a gallery page, the site's front page ("/"), or another site's and not
//    anySite (a PhotoPage step). Photo pages are not followed further.
// Only http and https addresses are given, each once in a walk (compared as PageAddressKey
// makes them). Next pages go before the others, so the gallery grows while pictures load.
// Sites are compared as SiteOf (NextPage.h) makes them: the host without a leading "www.", the
// scheme and port not counted; a first page that has no host (a saved page) has no site, so only
// anySite follows its links to pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/PictureSet.h"

namespace velmora {

struct WalkChoice {
  // Follow each thumbnail to its full picture (image file or photo page).
  bool fullPictures = false;
  // Gallery pages in all, the first included (1..100; clamped).
  int pages = 1;
  // Photo and next pages of other sites too.
  bool anySite = false;
};

inline constexpr int kMostWalkPages = 100;

struct WalkStep {  // a page (or picture) the walk wants loaded
  std::string address;
  enum class Why { NextPage, PhotoPage, FullPicture, Feed } why;
};

// A step whose page could not be had, and why (for a report).
struct WalkFailure {
  std::string address;
  std::string why;
};

class PageWalk {
 public:
  // Starts at the analysed first page: its entries are the walk's first, each with the page's
  // location as its page.
  PageWalk(SharedAnalysis first, WalkChoice choice);

  // Up to `room` addresses to load now (each address is given once in a walk; the engine side
  // loads at most 4 at a time).
  std::vector<WalkStep> Next(std::size_t room);

  // A step's page was loaded and analysed (its census taken): its pictures join the set with the
  // page they were found on. A gallery page gives its next page and, with fullPictures, its
  // thumbnails' steps. A photo page's largest new picture (one whose shape is the thumbnail's,
  // when the sizes tell: a banner is no photo) joins the thumbnail's entry, and stands; a full
  // picture's size, type and bytes go to the entry that showed its address (when its page holds
  // more than one picture, it is read as a photo page). An address not given, or done already,
  // is ignored, and so is all after Cancel.
  void Arrived(const std::string& address, const AnalysedPage& page);
  // A step's page could not be had (the reason for a report).
  void Failed(const std::string& address, const std::string& why);
  // Nothing more is given and nothing out is waited for; what was found stays.
  void Cancel();
  // Takes in as much again and more: full pictures once asked stay asked, the count of gallery
  // pages is the larger. The gallery pages walked already give what they held back (their
  // thumbnails' steps, the next page past the count), so nothing is loaded twice. A cancelled
  // walk goes on from where it stopped (what was out then is given again). Whether other
  // sites are followed stays as the walk began.
  void Widen(WalkChoice choice);
  // Nothing left to give and nothing out.
  bool Done() const;

  struct Progress {
    int pagesDone = 0;   // the first page, and every step arrived or failed
    int pagesFound = 0;  // the first page, and every step found so far (also after Cancel)
    std::size_t pictures = 0;
  };
  Progress Now() const;

  // One entry per picture over all pages: the first page's entries in their order, then each
  // arriving page's new pictures; `page` set on every entry (the first page's location for its
  // own). Entries joined later stand where the first of them stood.
  const std::vector<PictureEntry>& Entries() const { return pictures_.Entries(); }
  // Grows each time Entries() changes; UnchangedBefore(v) is how many entries at the front are
  // as they were at version v (see PictureSet).
  std::uint64_t Version() const noexcept { return pictures_.Version(); }
  std::size_t UnchangedBefore(std::uint64_t version) const noexcept {
    return pictures_.UnchangedBefore(version);
  }

  const std::vector<WalkFailure>& Failures() const noexcept { return failures_; }
  const WalkChoice& Choice() const noexcept { return choice_; }

 private:
  struct Step {
    WalkStep step{{}, WalkStep::Why::NextPage};
    std::string thumbnail;  // the picture that led here (photo pages and full pictures)
  };

  // A gallery page's next page, and with fullPictures its thumbnails' steps.
  void FollowGalleryPage(const AnalysedPage& page, const std::string& location);
  void AddLinkedPage(const Step& step, const AnalysedPage& page, const std::string& location);
  // Queues a step unless its address is off the web or was given or seen already.
  bool Give(const std::string& address, WalkStep::Why why, const std::string& thumbnail);
  bool SameSite(const std::string& address) const;
  bool Finish(const std::string& address, Step& step);

  WalkChoice choice_;
  std::string site_;
  PictureSet pictures_;
  std::unordered_set<std::string> seen_;  // every page given or known, by PageAddressKey
  std::deque<Step> nextPages_;
  std::deque<Step> others_;
  // Held back by the choice: the thumbnails' steps of the gallery pages walked while full
  // pictures were not asked, and the next page past the count.
  std::vector<Step> heldSteps_;
  std::string heldNext_;
  // What a cancel stopped, for a walk that goes on.
  std::vector<Step> stopped_;
  std::unordered_map<std::string, Step> out_;  // given, not yet back; by the address given
  bool feedGiven_ = false;
  int galleryPages_ = 1;
  int done_ = 1;
  int found_ = 1;
  bool cancelled_ = false;
  std::vector<WalkFailure> failures_;
};

}  // namespace velmora
