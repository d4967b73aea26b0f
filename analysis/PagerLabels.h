// What the links of a pagination block say: "Next", "Weiter", "›", a page number, "Last". The
// next-page finder (NextPage.h) reads a link's text, aria-label, title and classes with these.
#pragma once

#include <string_view>

namespace velmora::pager {

enum class LinkSays {
  Nothing,     // no words: empty, blanks, a page number
  Next,        // a "next" word in one of the languages known ("Next page", "Weiter", "次へ")
  NextArrow,   // a lone single arrow: "›", "→", ">"
  NextDouble,  // a lone double arrow, or several arrows: "»", ">>" (next, or "last" beside "›")
  Other,       // anything else: "Previous", "«", "Last", "Next article"
};

// What a label says, read as a reader sees it: character references decoded (the few named ones
// arrows use too), any letter case, blanks and punctuation around the words not counted.
LinkSays ReadLabel(std::string_view label);

enum class Direction { None, Next, Back };

// Where a class attribute says its link goes: Next when a class, or a part of one between "-" and
// "_", is "next", "nextpage" or "older"; Back when one is "prev", "previous" or "newer" (which
// wins over "next": "prev-next" is no next link); else None.
Direction ClassDirection(std::string_view classes);

// True when a class, id or aria-label names a pagination block: an ASCII word (letters and
// digits, any letter case) that starts with "paginat" or "paginac" ("pagination", "Paginación"),
// or is "pager", "paging", "pagenav", "pagenavi", "pagelinks", or "page" followed by "nav",
// "navigation", "numbers", "links" or "list". A lone "page" (a wrapper's id) is none.
bool NamesPagination(std::string_view value);

}  // namespace velmora::pager
