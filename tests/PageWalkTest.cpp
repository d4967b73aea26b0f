// A walk over a four-page gallery made of analysed pages, driven as the engine side drives it:
// ask for steps, "load" each from the table, hand the analysis back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/PageWalk.h"

namespace velmora {
namespace {

constexpr const char* kHost = "http://photos.example";

struct Shown {
  std::string path;
  int width;
  int height;
};

std::string At(const std::string& path) {
  return path.starts_with("http") ? path : kHost + path;
}

// A page as the engine reads it: its body, its location, the pictures it loaded with sizes.
SharedAnalysis Page(const std::string& location, std::string body,
                    const std::vector<Shown>& shown) {
  PageSnapshot read;
  read.bodyHtml = std::move(body);
  read.locationUrl = At(location);
  for (const Shown& picture : shown) {
    LoadedPicture loaded;
    loaded.url = At(picture.path);
    loaded.mimeType = picture.path.ends_with(".png") ? "image/png" : "image/jpeg";
    loaded.bytes = static_cast<std::uint64_t>(picture.width) * 3;
    loaded.width = picture.width;
    loaded.height = picture.height;
    loaded.contentHash = "hash-of-" + picture.path;
    loaded.kind = ImageKind::Img;
    read.loadedPictures.push_back(loaded);
  }
  return AnalyzePage(std::move(read), WorkFiles::InMemory());
}

const std::vector<std::string> kGalleryPaths{"/gallery/", "/gallery/spring.html",
                                             "/gallery/summer.html", "/gallery/autumn.html"};

std::string Thumb(int page, int k) {
  return "/thumb/" + std::to_string(page) + "-" + std::to_string(k) + ".jpg";
}
std::string PhotoPage(int page, int k) {
  return "/photo/" + std::to_string(page) + "-" + std::to_string(k);
}
// The full picture: page 1's are linked directly; the photo pages show theirs plainly, as the
// largest candidate of a <picture>, or as a script left it.
std::string Full(int page, int k) {
  const std::string stem = "/full/" + std::to_string(page) + "-" + std::to_string(k);
  return stem + (page > 1 && k == 2 ? ".webp" : k == 3 ? ".png" : ".jpg");
}
int FullWidth(int page, int k) {
  return page == 1 ? 1000 : k == 1 ? 800 : 1100 + 150 * k;
}
int FullHeight(int page, int k) {
  return FullWidth(page, k) * 2 / 3;
}

struct SiteShape {
  // The next page of each gallery page, as it says it ("" for none).
  std::vector<std::string> nextOf{"<link rel=\"next\" href=\"spring.html\">",
                                  "<a rel=\"next\" href=\"summer.html\">On</a>",
                                  "<div class=\"pagination\"><a href=\"spring.html\">‹</a>"
                                  "<a href=\"autumn.html\">Next »</a></div>",
                                  ""};
  std::set<std::string> missing;  // addresses that give no page
};

using Site = std::map<std::string, SharedAnalysis>;

Site MakeSite(const SiteShape& shape) {
  Site site;
  const Shown logo{"/img/logo.png", 200, 60};
  for (int page = 1; page <= 4; ++page) {
    std::string body = "<a href=\"/\"><img src=\"/img/logo.png\"></a>" + shape.nextOf[page - 1];
    std::vector<Shown> shown{logo};
    for (int k = 1; k <= 3; ++k) {
      const std::string target = page == 1 ? Full(page, k) : PhotoPage(page, k);
      body += "<a href=\"" + target + "\"><img src=\"" + Thumb(page, k) + "\"></a>";
      shown.push_back({Thumb(page, k), 150, 100});
      if (page == 1) {
        site[At(Full(page, k))] = Page(Full(page, k), "<img src=\"" + At(Full(page, k)) + "\">",
                                       {{Full(page, k), FullWidth(page, k), FullHeight(page, k)}});
        continue;
      }
      // The photo page: logo, avatar, a banner larger than the photo, the photo, related thumbs.
      std::string photo =
          "<a href=\"/\"><img src=\"/img/logo.png\"></a><img src=\"/img/avatar.png\">"
          "<img src=\"/img/wide-banner.jpg\">";
      const std::string full = Full(page, k);
      photo += k == 2 ? "<picture><source srcset=\"" + full + " " +
                            std::to_string(FullWidth(page, k)) + "w\"><img src=\"/full/small-" +
                            std::to_string(page) + ".jpg\"></picture>"
                      : "<img src=\"" + full + "\">";
      std::vector<Shown> photoShown{logo,
                                    {"/img/avatar.png", 64, 64},
                                    {"/img/wide-banner.jpg", 1600, 300},
                                    {full, FullWidth(page, k), FullHeight(page, k)}};
      for (int other = 1; other <= 3; ++other) {
        if (other == k) continue;
        photo += "<a href=\"" + PhotoPage(page, other) + "\"><img src=\"" + Thumb(page, other) +
                 "\"></a>";
        photoShown.push_back({Thumb(page, other), 150, 100});
      }
      site[At(PhotoPage(page, k))] = Page(PhotoPage(page, k), photo, photoShown);
    }
    site[At(kGalleryPaths[page - 1])] = Page(kGalleryPaths[page - 1], body, shown);
  }
  for (const std::string& address : shape.missing) site.erase(At(address));
  return site;
}

struct Drive {
  std::vector<WalkStep> given;
  std::size_t rounds = 0;
};

// Loads every step the walk gives, `room` at a time, until it is done (or `rounds` rounds).
Drive Walk(PageWalk& walk, const Site& site, std::size_t room, std::size_t rounds = 1000) {
  Drive drive;
  std::set<std::string> given;
  while (!walk.Done() && drive.rounds < rounds) {
    ++drive.rounds;
    const std::vector<WalkStep> steps = walk.Next(room);
    EXPECT_LE(steps.size(), room);
    if (steps.empty()) {
      ADD_FAILURE() << "the walk is not done but gives nothing";
      break;
    }
    for (const WalkStep& step : steps) {
      // A feed is a page walked already, given again to be scrolled.
      EXPECT_TRUE(given.insert(step.address).second || step.why == WalkStep::Why::Feed)
          << "given twice: " << step.address;
      EXPECT_TRUE(step.address.starts_with("http")) << step.address;
      drive.given.push_back(step);
    }
    for (const WalkStep& step : steps) {
      const auto page = site.find(step.address);
      if (page == site.end()) {
        walk.Failed(step.address, "404 Not Found");
      } else {
        walk.Arrived(step.address, *page->second);
      }
    }
  }
  return drive;
}

std::vector<std::string> Given(const Drive& drive, WalkStep::Why why) {
  std::vector<std::string> out;
  for (const WalkStep& step : drive.given) {
    if (step.why == why) out.push_back(step.address);
  }
  return out;
}

// The entries whose picture or others hold `url`.
int EntriesWith(const std::vector<PictureEntry>& entries, const std::string& url) {
  int n = 0;
  for (const PictureEntry& entry : entries) {
    bool has = entry.picture.url == url;
    for (const PictureVariant& other : entry.others) has = has || other.url == url;
    n += has ? 1 : 0;
  }
  return n;
}

const PictureEntry* Showing(const std::vector<PictureEntry>& entries, const std::string& url) {
  for (const PictureEntry& entry : entries) {
    if (entry.picture.url == url) return &entry;
  }
  return nullptr;
}

TEST(PageWalk, FourPageGalleryWithPhotoPages) {
  const Site site = MakeSite({});
  const struct {
    const char* name;
    WalkChoice choice;
    std::size_t room;
    int galleryPages;  // gallery pages loaded, the first included
    bool fullPictures;
    std::size_t entries;
  } cases[] = {
      // logo, 12 full pictures, the photo pages' avatar and banner
      {"all, four at a time", {true, 4, false}, 4, 4, true, 15},
      {"all, one at a time", {true, 4, false}, 1, 4, true, 15},
      {"more pages than there are", {true, 500, false}, 3, 4, true, 15},
      {"two pages", {true, 2, false}, 4, 2, true, 9},
      {"one page", {true, 0, false}, 4, 1, true, 4},
      // logo, page 1's three linked pictures (thumbnail as their other), nine thumbnails
      {"thumbnails only", {false, 4, false}, 2, 4, false, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageWalk walk(site.at(At("/gallery/")), c.choice);
    const Drive drive = Walk(walk, site, c.room);
    ASSERT_TRUE(walk.Done());
    const std::vector<PictureEntry>& entries = walk.Entries();
    EXPECT_EQ(entries.size(), c.entries);
    EXPECT_EQ(walk.Now().pictures, entries.size());
    EXPECT_EQ(walk.Now().pagesDone, walk.Now().pagesFound);
    EXPECT_EQ(static_cast<int>(Given(drive, WalkStep::Why::NextPage).size()), c.galleryPages - 1);
    EXPECT_TRUE(walk.Failures().empty());
    EXPECT_EQ(EntriesWith(entries, At("/img/logo.png")), 1);
    for (const PictureEntry& entry : entries) EXPECT_FALSE(entry.page.empty()) << entry.picture.url;

    for (int page = 1; page <= c.galleryPages; ++page) {
      for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(Thumb(page, k));
        // No thumbnail stands on its own once its full picture came; each is in one entry.
        EXPECT_EQ(EntriesWith(entries, At(Thumb(page, k))), 1);
        const PictureEntry* full = Showing(entries, At(Full(page, k)));
        if (!c.fullPictures) {
          EXPECT_EQ(full != nullptr, page == 1);  // a link to an image file is its picture
          continue;
        }
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(EntriesWith(entries, At(Full(page, k))), 1);
        EXPECT_EQ(full->picture.width, FullWidth(page, k));
        EXPECT_TRUE(full->picture.loaded);
        EXPECT_EQ(EntriesWith({*full}, At(Thumb(page, k))), 1);
        // Found on its photo page; a picture loaded on its own stays with its gallery page.
        EXPECT_EQ(full->page, page == 1 ? At("/gallery/") : At(PhotoPage(page, k)));
      }
    }
    if (c.fullPictures) {
      EXPECT_EQ(Given(drive, WalkStep::Why::FullPicture).size(), 3u);
      EXPECT_EQ(Given(drive, WalkStep::Why::PhotoPage).size(),
                3u * static_cast<std::size_t>(c.galleryPages - 1));
    } else {
      EXPECT_EQ(drive.given.size(), static_cast<std::size_t>(c.galleryPages - 1));
    }
  }
}

TEST(PageWalk, NextPageChainStops) {
  const struct {
    const char* name;
    std::vector<std::string> nextOf;
    WalkChoice choice;
    std::vector<std::string> expected;  // the next pages given, in order
  } cases[] = {
      {"back to the first page",
       {"<a rel=next href=spring.html>", "<a rel=next href=\"/gallery/\">", "", ""},
       {false, 10, false},
       {At("/gallery/spring.html")}},
      {"a loop of two",
       {"<a rel=next href=spring.html>", "<a rel=next href=summer.html>",
        "<a rel=next href=spring.html>", ""},
       {false, 10, false},
       {At("/gallery/spring.html"), At("/gallery/summer.html")}},
      {"another site",
       {"<a rel=next href=\"http://elsewhere.example/gallery/spring.html\">", "", "", ""},
       {false, 10, false},
       {}},
      {"another site, allowed",
       {"<a rel=next href=\"http://elsewhere.example/p2\">", "", "", ""},
       {false, 10, true},
       {"http://elsewhere.example/p2"}},
      {"www. is the same site",
       {"<a rel=next href=\"https://www.photos.example/gallery/spring.html\">", "", "", ""},
       {false, 10, false},
       {"https://www.photos.example/gallery/spring.html"}},
      {"a missing page ends it",
       {"<a rel=next href=nowhere.html>", "", "", ""},
       {false, 10, false},
       {At("/gallery/nowhere.html")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SiteShape shape;
    shape.nextOf = c.nextOf;
    const Site site = MakeSite(shape);
    PageWalk walk(site.at(At("/gallery/")), c.choice);
    const Drive drive = Walk(walk, site, 4);
    EXPECT_EQ(Given(drive, WalkStep::Why::NextPage), c.expected);
  }
}

TEST(PageWalk, PagesThatBringNothingNewEndTheChain) {
  // A server that answers any page number past the last with the last page.
  Site site;
  const std::string body = "<img src=\"/a.jpg\"><img src=\"/b.jpg\">";
  site[At("/list?page=2")] = Page("/list?page=2", body, {});
  site[At("/list?page=3")] = Page("/list?page=3", "<img src=\"/c.jpg\">", {});
  site[At("/list?page=4")] = Page("/list?page=4", "<img src=\"/c.jpg\">", {});
  PageWalk walk(site.at(At("/list?page=2")), {false, 10, false});
  const Drive drive = Walk(walk, site, 4);
  EXPECT_EQ(Given(drive, WalkStep::Why::NextPage),
            (std::vector<std::string>{At("/list?page=3"), At("/list?page=4")}));
  EXPECT_EQ(walk.Entries().size(), 3u);

  // A next page whose load went back to a page seen is a loop: nothing of it is added.
  Site redirected;
  redirected[At("/list?page=2")] =
      Page("/list?page=2", "<a rel=next href=\"?page=3\"></a><img src=\"/a.jpg\">", {});
  redirected[At("/list?page=3")] = Page("/list?page=2", "<img src=\"/z.jpg\">", {});
  PageWalk loop(redirected.at(At("/list?page=2")), {false, 10, false});
  Walk(loop, redirected, 4);
  EXPECT_EQ(loop.Entries().size(), 1u);
}

TEST(PageWalk, FailedPagesAreReportedAndLeaveTheThumbnail) {
  SiteShape shape;
  shape.missing = {PhotoPage(2, 1), Full(1, 2)};
  Site site = MakeSite(shape);
  // A picture's address that gives a page without a picture.
  site[At(Full(1, 3))] = Page(Full(1, 3), "<p>Moved away.</p>", {});
  PageWalk walk(site.at(At("/gallery/")), {true, 2, false});
  Walk(walk, site, 4);
  std::map<std::string, std::string> failed;
  for (const WalkFailure& failure : walk.Failures()) failed[failure.address] = failure.why;
  EXPECT_EQ(failed,
            (std::map<std::string, std::string>{{At(PhotoPage(2, 1)), "404 Not Found"},
                                                {At(Full(1, 2)), "404 Not Found"},
                                                {At(Full(1, 3)), "no picture at this address"}}));
  const std::vector<PictureEntry>& entries = walk.Entries();
  // The thumbnail whose photo page failed stays a picture; the full picture that failed stays
  // the link it was, its size unknown.
  ASSERT_NE(Showing(entries, At(Thumb(2, 1))), nullptr);
  const PictureEntry* linked = Showing(entries, At(Full(1, 2)));
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->picture.width, 0);
  EXPECT_EQ(EntriesWith(entries, At(Thumb(1, 2))), 1);
}

TEST(PageWalk, CancelKeepsWhatWasFound) {
  const Site site = MakeSite({});
  PageWalk walk(site.at(At("/gallery/")), {true, 4, false});
  Walk(walk, site, 2, 2);  // two rounds of two: page 2, then three of the first photo steps
  ASSERT_FALSE(walk.Done());
  const std::vector<PictureEntry> before = walk.Entries();
  const PageWalk::Progress progress = walk.Now();
  const std::vector<WalkStep> out = walk.Next(2);
  ASSERT_EQ(out.size(), 2u);
  walk.Cancel();
  EXPECT_TRUE(walk.Done());
  EXPECT_TRUE(walk.Next(4).empty());
  walk.Arrived(out[0].address, *site.at(out[0].address));  // too late: ignored
  EXPECT_EQ(walk.Entries().size(), before.size());
  EXPECT_EQ(walk.Now().pagesDone, progress.pagesDone);
  EXPECT_GT(before.size(), 4u);
}

TEST(PageWalk, UnknownAddressesAndOtherSchemesAreIgnored) {
  Site site;
  site[At("/g")] = Page("/g",
                        "<a href=\"ftp://photos.example/p/1\"><img src=\"/t1.jpg\"></a>"
                        "<a href=\"data:text/html,x\"><img src=\"/t2.jpg\"></a>"
                        "<a href=\"/g#again\"><img src=\"/t3.jpg\"></a>",
                        {});
  PageWalk walk(site.at(At("/g")), {true, 1, false});
  EXPECT_TRUE(walk.Next(4).empty());
  EXPECT_TRUE(walk.Done());
  walk.Arrived(At("/never-given"), *site.at(At("/g")));
  walk.Failed(At("/never-given"), "no");
  EXPECT_TRUE(walk.Failures().empty());
  EXPECT_EQ(walk.Entries().size(), 3u);
}

TEST(PageWalk, APageWithoutANextPageIsScrolledOnceAsAFeed) {
  // The feed as it is after scrolling: the first thumbnails and three more, each a link to its
  // full picture.
  std::string scrolled = "<a href=\"/full/1.jpg\"><img src=\"/thumb/1.jpg\"></a>";
  for (int k = 2; k <= 4; ++k) {
    scrolled += "<a href=\"/full/" + std::to_string(k) + ".jpg\"><img src=\"/thumb/" +
                std::to_string(k) + ".jpg\"></a>";
  }
  const struct {
    const char* name;
    std::string firstBody;
    WalkChoice choice;
    std::vector<std::string> feeds;  // the feed steps given
    std::size_t entries;
  } cases[] = {
      {"a single page, more pages asked",
       "<a href=\"/full/1.jpg\"><img src=\"/thumb/1.jpg\"></a>",
       {true, 5, false},
       {At("/feed")},
       4},
      {"one page asked: no feed",
       "<a href=\"/full/1.jpg\"><img src=\"/thumb/1.jpg\"></a>",
       {true, 1, false},
       {},
       1},
      {"the last page of a chain",
       "<a rel=next href=\"/feed\"></a><img src=\"/thumb/0.jpg\">",
       {false, 5, false},
       {At("/feed")},
       5},
      {"the chain used up the count",
       "<a rel=next href=\"/feed\"></a><img src=\"/thumb/0.jpg\">",
       {false, 2, false},
       {},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    site[At("/first")] = Page("/first", c.firstBody, {});
    // The feed page before scrolling (a next page's arrival) and after (the feed's) are one
    // address: the walk gets what the engine read last, the scrolled page.
    site[At("/feed")] = Page("/feed", scrolled, {});
    const bool startsAtFeed = c.firstBody.find("rel=next") == std::string::npos;
    PageWalk walk(startsAtFeed ? Page("/feed", c.firstBody, {}) : site.at(At("/first")), c.choice);
    const Drive drive = Walk(walk, site, 4);
    EXPECT_EQ(Given(drive, WalkStep::Why::Feed), c.feeds);
    EXPECT_EQ(walk.Entries().size(), c.entries);
    if (c.choice.fullPictures && !c.feeds.empty()) {
      // The thumbnails the feed brought lead to their full pictures too.
      EXPECT_EQ(Given(drive, WalkStep::Why::FullPicture).size(), 4u);
    }
  }
}

TEST(PageWalk, VersionsTellWhatAGridKeeps) {
  const Site site = MakeSite({});
  PageWalk walk(site.at(At("/gallery/")), {true, 2, false});
  const std::uint64_t first = walk.Version();
  const std::vector<PictureEntry> before = walk.Entries();
  EXPECT_EQ(walk.UnchangedBefore(first), before.size());
  Walk(walk, site, 1, 3);  // page 2, then two of page 1's full pictures
  EXPECT_GT(walk.Version(), first);
  const std::size_t kept = walk.UnchangedBefore(first);
  EXPECT_LT(kept, before.size());  // a full picture of page 1 came
  for (std::size_t i = 0; i < kept; ++i) {
    EXPECT_EQ(walk.Entries()[i].picture.url, before[i].picture.url);
    EXPECT_EQ(walk.Entries()[i].picture.width, before[i].picture.width);
  }
  EXPECT_EQ(walk.UnchangedBefore(walk.Version()), walk.Entries().size());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A walk widened after it ran ends where the wider walk from the start ends, and loads nothing
// twice across the two.
TEST(PageWalk, WidenedWalkEndsAsTheWiderWalkAndLoadsNothingTwice) {
  const Site site = MakeSite({});
  const struct {
    const char* name;
    WalkChoice first;
    WalkChoice then;
  } cases[] = {
      {"all pages, then full pictures", {false, 4, false}, {true, 1, false}},
      {"full pictures, then all pages", {true, 1, false}, {false, 4, false}},
      {"two pages, then four", {true, 2, false}, {true, 4, false}},
      {"thumbnails of two pages, then full pictures of three", {false, 2, false}, {true, 3, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WalkChoice wider{c.first.fullPictures || c.then.fullPictures,
                           std::max(c.first.pages, c.then.pages), false};
    PageWalk whole(site.at(At("/gallery/")), wider);
    const Drive once = Walk(whole, site, 4);

    PageWalk walk(site.at(At("/gallery/")), c.first);
    Drive twice = Walk(walk, site, 2);
    walk.Widen(c.then);
    const Drive after = Walk(walk, site, 3);
    twice.given.insert(twice.given.end(), after.given.begin(), after.given.end());
    std::set<std::string> given;
    for (const WalkStep& step : twice.given) {
      EXPECT_TRUE(given.insert(step.address).second) << "loaded twice: " << step.address;
    }
    EXPECT_EQ(given.size(), once.given.size());
    ASSERT_EQ(walk.Entries().size(), whole.Entries().size());
    std::set<std::string> shown;
    std::set<std::string> shownOnce;
    for (const PictureEntry& entry : walk.Entries()) shown.insert(entry.picture.url);
    for (const PictureEntry& entry : whole.Entries()) shownOnce.insert(entry.picture.url);
    EXPECT_EQ(shown, shownOnce);
    EXPECT_EQ(walk.Now().pagesDone, whole.Now().pagesDone);
  }
}

TEST(PageWalk, ACancelledWalkWidenedGoesOnFromWhereItStopped) {
  const Site site = MakeSite({});
  PageWalk walk(site.at(At("/gallery/")), {true, 4, false});
  Walk(walk, site, 1, 2);
  walk.Cancel();
  ASSERT_TRUE(walk.Done());
  const std::size_t found = walk.Entries().size();
  walk.Widen({true, 4, false});
  Walk(walk, site, 4);
  EXPECT_TRUE(walk.Done());
  EXPECT_GT(walk.Entries().size(), found);
}

}  // namespace
}  // namespace velmora
