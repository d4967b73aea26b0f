// A short random-input pass over the whole analysis: pages assembled from the pieces the
// scanners look for, plus stray bytes, must keep every invariant of the analysis, of the source
// views (every option set of them), of the choice of pictures and of a walk over pages.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "fuzz/AnalysisInvariants.h"
#include "fuzz/PageWalkInvariants.h"
#include "fuzz/PictureChoiceInvariants.h"
#include "fuzz/SourceViewInvariants.h"

namespace velmora {
namespace {

// Fragments the scanners react to: tag openers in both cases, attribute names, quotes, every line
// ending, extensions, relative and absolute prefixes, character references (one unfinished),
// comment and script delimiters, a charset declaration, a lone non-UTF-8 byte and pagination cues,
// so random joins hit half-built and mis-nested markup far more often than random bytes would.
constexpr std::array<std::string_view, 50> kPieces{"<img",
                                                   "<IMG ",
                                                   "<a ",
                                                   "<A HREF=",
                                                   "src=",
                                                   "SRC=",
                                                   "href=",
                                                   " data-src=",
                                                   "\"",
                                                   "'",
                                                   ">",
                                                   " ",
                                                   "\t",
                                                   "\r\n",
                                                   "\n",
                                                   "\r",
                                                   ".gif",
                                                   ".JPG",
                                                   ".png",
                                                   ".webp",
                                                   "../",
                                                   "/",
                                                   "//",
                                                   "http://",
                                                   "HTTPS://",
                                                   "&amp;",
                                                   "&#47;",
                                                   "&#x",
                                                   "cgi-bin/i/",
                                                   "data:image/png,AA",
                                                   "javascript:x()",
                                                   " border=",
                                                   "members.tarnwick.",
                                                   "pic",
                                                   "?q=http://o/",
                                                   "<BR>",
                                                   "<!--",
                                                   "-->",
                                                   "<script>",
                                                   "</script>",
                                                   "]]>",
                                                   "<meta charset=koi8-r>",
                                                   "<!DOCTYPE html>",
                                                   "\xE9",
                                                   "<title>",
                                                   "</title>",
                                                   " rel=next",
                                                   "<nav class=pagination>",
                                                   "Next \u00BB",
                                                   "?page=2"};

// Bases of every kind the resolver must handle: a path, a bare host, a file URL, an about: URL
// with no hierarchy, the empty string and an IPv6 literal with a port.
constexpr std::array<std::string_view, 6> kPageUrls{"https://host.example/a/b/page.html",
                                                    "http://host.com",
                                                    "file:///srv/pages/p.html",
                                                    "about:blank",
                                                    "",
                                                    "http://[::1]:8765/x/"};

// Builds a page of 0 to 120 units; each unit is, with chance 1 in 10, one random byte from 0 to
// 255 (NUL and invalid UTF-8 included), otherwise a piece drawn uniformly from kPieces.
std::string RandomPage(std::mt19937_64& random) {
  std::string page;
  const int pieces = std::uniform_int_distribution<int>(0, 120)(random);
  for (int i = 0; i < pieces; ++i) {
    if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
      page.push_back(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)));
    } else {
      page.append(
          kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)]);
    }
  }
  return page;
}

// The charset the transport names for the page's bytes served.
constexpr std::array<std::string_view, 5> kServedCharsets{"", "shift_jis", "utf-16le",
                                                          "windows-1252", "bogus"};

TEST(RandomPages, EveryInvariantHolds) {
  // A fixed seed makes every run draw the same 400 pages, so a reported page number reproduces;
  // changing the seed or the order of draws changes every page after it.
  std::mt19937_64 random(20261208);
  for (int i = 0; i < 400; ++i) {
    const std::string page = RandomPage(random);
    const std::string_view url = kPageUrls[static_cast<std::size_t>(i) % kPageUrls.size()];
    const std::string_view charset =
        kServedCharsets[static_cast<std::size_t>(i) / kPageUrls.size() % kServedCharsets.size()];
    // The checks run in turn and stop at the first failure, so the message names one broken
    // invariant rather than a cascade.
    std::string failure = CheckAnalysisInvariants(page, std::string(url));
    if (failure.empty()) failure = CheckLoadedPictureInvariants(page, std::string(url));
    if (failure.empty()) failure = CheckLatePictureInvariants(page, std::string(url));
    if (failure.empty()) failure = CheckSourceViewInvariants(page, std::string(url), charset);
    if (failure.empty()) failure = CheckPictureChoiceInvariants(page, std::string(url));
    if (failure.empty()) {
      // The last argument cycles 0 to 15 with the page index, so the page walk sees a different
      // value on consecutive pages.
      failure = CheckPageWalkInvariants(page, std::string(url), static_cast<unsigned>(i) % 16);
    }
    // ASSERT stops at the first failing page and prints it whole with its url and charset, which
    // is all a case in the table below needs.
    ASSERT_TRUE(failure.empty()) << failure << "\npage #" << i << ": " << page << "\nurl: " << url
                                 << "\nserved as: " << charset;
  }
}

// Pages on which the fuzzer once broke an invariant, each with its page URL.
TEST(RandomPages, WhatTheFuzzerFoundStaysMended) {
  const struct {
    const char* what;
    std::string page;
    std::string url;
  } cases[] = {
      {"an inline background whose caption was cut inside a character",
       "<div style=\"background:url(data:image/png;base64," + std::string(25, 'A') +
           "\u00E9\u00E9\u00E9" + std::string(300, 'B') + ")\"></div>",
       "https://host.example/a/page.html"},
      {"an inline picture whose scheme is written in capitals",
       "<img src=\"daTa:image/png;base64,iVBORw0KGgo=\">", "https://host.example/a/page.html"},
      {"a long inline background whose scheme is written in capitals, its caption shortened",
       "<div style=\"background:url(Data:image/png;base64," + std::string(25, 'A') +
           std::string(300, 'B') + ")\"></div>",
       "https://host.example/a/page.html"},
  };
  for (const auto& c : cases) {
    std::string failure = CheckAnalysisInvariants(c.page, c.url);
    if (failure.empty()) failure = CheckLoadedPictureInvariants(c.page, c.url);
    if (failure.empty()) failure = CheckLatePictureInvariants(c.page, c.url);
    // Unlike the random pass, this replays only the first four checks, and the source views
    // without a served charset.
    if (failure.empty()) failure = CheckSourceViewInvariants(c.page, c.url);
    EXPECT_TRUE(failure.empty()) << c.what << ": " << failure;
  }
}

}  // namespace
}  // namespace velmora
