// Where a gallery goes on: the next page of a page split over several, and the pages of their
// own that a gallery's thumbnails lead to. Both read the page's markup (the body as the browser
// serialised it, or a saved page); PageWalk (PageWalk.h) follows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/PictureEntries.h"

namespace velmora {

class ReferenceResolver;
struct AnalysedPage;

// An address as the walk compares pages: ComparableAddress without its fragment.
std::string PageAddressKey(std::string_view url);

// True for an http or https address (any letter case).
bool IsWebAddress(std::string_view url) noexcept;

// The site of an address: its host in lower case without a leading "www." ("" when it has
// none). Two addresses are of one site when their sites are equal: scheme and port do not count.
std::string SiteOf(std::string_view url);

// The next page of the page at `pageUrl`, whose references `resolver` resolves (its base), read
// in this order:
//  1. a <link> or <a> whose rel holds "next";
//  2. a link inside a pagination block (an element whose class, id or aria-label names one:
//     "pagination", "pager", "paging", "page-numbers", "page navigation" ...; the link itself may
//     be the block) that says "next": its aria-label, title or text is "Next", "Next page",
//     "Older", a "next" word of another language (Weiter, Suivant, Siguiente, Avanti, Volgende,
//     Próxima, Następna, Далее, 次へ, 下一页, 다음 ...) or a lone arrow ("›", "»", "→"); or, for a
//     link that says nothing but a number, its own class or the nearest class around it within
//     the block names "next". Words outrank classes, classes outrank arrows, and a double arrow
//     ("»") gives way to a single one ("›", which such a block then uses for "next" and "»" for
//     "last"). A link that says anything else ("Next article", "Last", "Zurück") is not followed,
//     and outside a pagination block no text is: a "Next post" in an article is no next page.
//  3. the page's number one higher in its own address: a query parameter page, p, pg, paged,
//     pagenum or pageno; a path ".../page/N/"; a file name ending "-N" or "_N" before its
//     extension ("photos-2.html", N below 1000 so that a year is no page number). A page with no
//     number goes to page 2 only when it links to it in one of those forms.
// What a rule finds counts only when it is an http(s) address other than the page itself (the
// fragment dropped); else the next rule is read. Nothing when no rule finds one.
std::optional<std::string> NextPage(std::string_view markup, std::string_view pageUrl,
                                    const ReferenceResolver& resolver);

// The same for an analysed page: its markup, its location and its base.
std::optional<std::string> NextPage(const AnalysedPage& page);

// Each picture of the markup inside a link to an http(s) address that is no image file (by the
// extension test of ThumbnailLinks): the picture's census URL and the link's absolute address,
// in page order. Such a link leads to a page of the picture's own.
std::vector<ThumbnailLink> PhotoPageLinks(std::string_view markup,
                                          const ReferenceResolver& resolver);

}  // namespace velmora
