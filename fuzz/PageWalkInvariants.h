// The invariants of a walk over pages (analysis/PageWalk.h) and of what it follows
// (analysis/NextPage.h), checked on any page text: the fuzz target calls this, and the
// random-page test does too.
#pragma once

#include <string>

namespace velmora {

// Reads the markup with its page URL and checks:
//  - a next page is an http(s) address and never the page itself (its fragment dropped); a
//    photo page link leads to an http(s) address that names no image file;
//  - a walk from the page, whose every page and picture is made from the same markup (each
//    at the address given, its census's pictures given sizes from their addresses), never gives
//    more steps than asked for, never an address twice or the first page's own, only http(s)
//    addresses; it ends (within a bound) and is done when nothing is out; Cancel ends it;
//  - every picture of every page that arrived is in an entry (by an address that compares
//    equal); no URL stands in two entries, no entry lists its picture's URL among its others, every
//    entry of another page names the page, the progress counts agree, and a version's unchanged
//    entries are the entries as they were.
// `options` picks the walk's choices (bit 0 full pictures, bit 1 any site, bits 2-3 the room
// asked for, 1 to 4). Returns "" when all hold, else a message naming the first one broken.
std::string CheckPageWalkInvariants(const std::string& markup, const std::string& pageUrl,
                                    unsigned options);

}  // namespace velmora
