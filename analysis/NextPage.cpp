// The next page of a gallery: one pass over the markup collects the rel=next links, the best
// "next" link of a pagination block and every link's address; then the rules are read in order.
#include "analysis/NextPage.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_set>

#include "analysis/AnalyzePage.h"
#include "analysis/HtmlTags.h"
#include "analysis/ImageScanner.h"
#include "analysis/PagerLabels.h"
#include "analysis/TextSearch.h"
#include "analysis/UrlHelpers.h"

namespace velmora {

namespace {

using pager::Direction;
using pager::LinkSays;

// Elements that never hold others: no end tag closes them.
constexpr std::array<std::string_view, 15> kVoidElements{
    "area", "base", "br",    "col",    "embed", "hr",  "img",  "input",
    "link", "meta", "param", "source", "track", "wbr", "image"};
// Deeper nesting than this is not followed (the blocks that matter are shallow); a tag past it
// is read but not kept open.
constexpr std::size_t kMaxDepth = 256;
// A label longer than this says more than "next".
constexpr std::size_t kMaxLabel = 256;
// Query parameters that number a page.
constexpr std::array<std::string_view, 6> kPageParameters{"page",  "p",       "pg",
                                                          "paged", "pagenum", "pageno"};
// Page numbers at most this large (a number that is a year in a file name is none).
constexpr long kMaxFileNumber = 999;
constexpr long kMaxPageNumber = 999'999'999;

// One element still open on the reader's stack: its name, so that an end tag can find it; whether
// its class, id or aria-label names a pagination block, so that closing it lowers the reader's
// depth count; and the direction its class gives, which links inside it inherit.
struct OpenElement {
  std::string name;
  bool pagination = false;
  Direction direction = Direction::None;
};

// A link being read: what it says of itself.
struct OpenLink {
  std::string href;
  // Kept optional so that an absent aria-label or title is skipped when EndLink weighs the labels,
  // while one that is present is read even when empty.
  std::optional<std::string> ariaLabel;
  std::optional<std::string> title;
  // Text collected while the link is open, including an img's alt; capped just past kMaxLabel so
  // that an overlong label stays recognisably too long.
  std::string text;
  bool pagination = false;
  Direction direction = Direction::None;  // its own class, else the nearest one around it
};

bool IsVoidElement(std::string_view name) {
  return std::find(kVoidElements.begin(), kVoidElements.end(), name) != kVoidElements.end();
}

// Splits rel on ASCII blanks and compares each token to "next" without regard to case: "prev next"
// is true, "nextpage" is false.
bool RelSaysNext(std::string_view rel) {
  std::size_t i = 0;
  while (i < rel.size()) {
    while (i < rel.size() && text::IsAsciiBlank(rel[i])) ++i;
    std::size_t end = i;
    while (end < rel.size() && !text::IsAsciiBlank(rel[end])) ++end;
    if (text::EqualNoCase(rel.substr(i, end - i), "next")) return true;
    i = end;
  }
  return false;
}

// The digits of `s` from `at` as a page number (at least 1), with where they end; nothing when
// none stand there or the number is too large.
std::optional<std::pair<long, std::size_t>> NumberAt(std::string_view s, std::size_t at,
                                                     long largest) {
  std::size_t end = at;
  while (end < s.size() && g_ascii_isdigit(s[end])) ++end;
  // No digits, or more than nine, gives nothing, so the parsed value always fits in a long and
  // from_chars always succeeds. "page=007" gives 7; "0" is refused by the check below.
  if (end == at || end - at > 9) return std::nullopt;
  long n = 0;
  std::from_chars(s.data() + at, s.data() + end, n);
  if (n < 1 || n > largest) return std::nullopt;
  return std::pair{n, end};
}

// An address cut into the part before its query, its query (without "?") and its fragment (with
// "#"), and where the path starts.
struct AddressParts {
  std::string_view head;
  std::optional<std::string_view> query;
  std::size_t pathStart = 0;

  explicit AddressParts(std::string_view url) {
    url = url.substr(0, url.find('#'));
    const std::size_t mark = url.find('?');
    head = url.substr(0, mark);
    if (mark != std::string_view::npos) query = url.substr(mark + 1);
    const std::size_t authority = head.find("//");
    pathStart = authority == std::string_view::npos ? 0 : head.find('/', authority + 2);
    if (pathStart == std::string_view::npos) pathStart = head.size();
  }
  // A query that is present but empty still gives "?", so the address keeps its shape.
  std::string Query() const { return query ? "?" + std::string(*query) : std::string(); }
};

// The address with its page number one higher: a page parameter of the query, a "/page/N" of
// the path, a "-N" or "_N" at the end of the file name's stem.
std::optional<std::string> NumberOneHigher(std::string_view url) {
  const AddressParts parts(url);
  if (parts.query) {
    const std::string_view query = *parts.query;
    // Each "&"-separated pair is checked in turn; "<=" also reads an empty last pair. A page
    // parameter counts only when its whole value is the number: "?sort=new&page=4" gives
    // "?sort=new&page=5", while "page=4a" is skipped.
    for (std::size_t start = 0; start <= query.size();) {
      std::size_t end = query.find('&', start);
      if (end == std::string_view::npos) end = query.size();
      const std::string_view pair = query.substr(start, end - start);
      const std::size_t equals = pair.find('=');
      const std::string name = text::AsciiLowerCopy(pair.substr(0, equals));
      if (equals != std::string_view::npos &&
          std::find(kPageParameters.begin(), kPageParameters.end(), name) !=
              kPageParameters.end()) {
        const std::size_t at = start + equals + 1;
        if (const auto number = NumberAt(query, at, kMaxPageNumber);
            number && number->second == end) {
          return std::string(parts.head) + "?" + std::string(query.substr(0, at)) +
                 std::to_string(number->first + 1) + std::string(query.substr(end));
        }
      }
      // One past the last pair's end, this is past query.size(), which ends the loop.
      start = end + 1;
    }
  }
  const std::string_view head = parts.head;
  const std::string_view path = head.substr(parts.pathStart);
  // Each "/page/" of the path is tried, in any letter case. The number must run to the end of head
  // or to a "/": ".../page/3/" becomes ".../page/4/", while ".../page/3x" does not count.
  for (std::size_t at = text::FindNoCase(path, "/page/"); at != text::npos;
       at = text::FindNoCase(path, "/page/", at + 1)) {
    const std::size_t from = parts.pathStart + at + 6;
    const auto number = NumberAt(head, from, kMaxPageNumber);
    if (number && (number->second == head.size() || head[number->second] == '/')) {
      return std::string(head.substr(0, from)) + std::to_string(number->first + 1) +
             std::string(head.substr(number->second)) + parts.Query();
    }
  }
  const std::size_t segment = head.rfind('/') + 1;
  if (segment <= parts.pathStart) return std::nullopt;
  std::size_t stemEnd = head.find('.', segment);
  if (stemEnd == std::string_view::npos) stemEnd = head.size();
  std::size_t digits = stemEnd;
  while (digits > segment && g_ascii_isdigit(head[digits - 1])) --digits;
  // The stem needs trailing digits, at least one character before a "-" or "_" separator, and the
  // separator itself. "photos-2.html" gives "photos-3.html", "-2.html" gives nothing, and
  // kMaxFileNumber turns "trip-2019.jpg" away.
  if (digits == stemEnd || digits <= segment + 1 ||
      (head[digits - 1] != '-' && head[digits - 1] != '_')) {
    return std::nullopt;
  }
  const auto number = NumberAt(head, digits, kMaxFileNumber);
  if (!number || number->second != stemEnd) return std::nullopt;
  return std::string(head.substr(0, digits)) + std::to_string(number->first + 1) +
         std::string(head.substr(stemEnd)) + parts.Query();
}

// The forms page 2 of a page without a number may have.
std::vector<std::string> PageTwoForms(std::string_view url) {
  const AddressParts parts(url);
  const std::string head(parts.head);
  std::vector<std::string> forms;
  for (const std::string_view name : {"page", "p"}) {
    forms.push_back(head + (parts.query ? parts.Query() + "&" : "?") + std::string(name) + "=2");
  }
  const std::size_t segment = head.rfind('/') + 1;
  const bool hasFile = segment > parts.pathStart && head.find('.', segment) != std::string::npos;
  std::string folder = hasFile ? head.substr(0, segment) : head;
  if (folder.size() <= parts.pathStart || folder.back() != '/') folder += '/';
  forms.push_back(folder + "page/2/" + parts.Query());
  forms.push_back(folder + "page/2" + parts.Query());
  if (segment > parts.pathStart && segment < head.size()) {
    std::size_t stemEnd = head.find('.', segment);
    if (stemEnd == std::string::npos) stemEnd = head.size();
    for (const std::string_view mark : {"-", "_", ""}) {
      forms.push_back(head.substr(0, stemEnd) + std::string(mark) + "2" + head.substr(stemEnd) +
                      parts.Query());
    }
  }
  return forms;
}

// Fed every tag and text of the markup in document order, it keeps a stack of open elements and
// the link being read. Result must come last: it closes the final link and then applies the rules.
class NextLinkReader {
 public:
  NextLinkReader(std::string_view pageUrl, const ReferenceResolver& resolver)
      : pageKey_(PageAddressKey(pageUrl)), resolver_(resolver) {}

  void Tag(const html::Tag& tag) {
    const std::string_view name = tag.Name();
    // An <a> start or end tag ends whatever link is being read, so links never nest.
    if (name == "a") EndLink();
    if (tag.IsEnd()) {
      Close(name);
      return;
    }
    if ((name == "a" || name == "link") && !relNext_) {
      if (const auto rel = tag.Value("rel"); rel && RelSaysNext(*rel)) {
        // An unusable href leaves relNext_ empty, so a later rel=next can still fill it.
        if (const auto href = tag.Value("href")) relNext_ = Usable(*href);
      }
    }
    const std::string classes = tag.Value("class").value_or("");
    const bool pagination = pager::NamesPagination(classes) ||
                            pager::NamesPagination(tag.Value("id").value_or("")) ||
                            pager::NamesPagination(tag.Value("aria-label").value_or(""));
    const Direction direction = pager::ClassDirection(classes);
    if (name == "a") {
      if (auto href = tag.Value("href")) {
        hrefs_.push_back(*href);
        link_ = OpenLink{std::move(*href),
                         tag.Value("aria-label"),
                         tag.Value("title"),
                         {},
                         pagination || InPagination(),
                         direction};
        // A link without a direction of its own takes the direction of the innermost open element
        // that has one.
        for (auto it = open_.rbegin(); link_->direction == Direction::None && it != open_.rend();
             ++it) {
          link_->direction = it->direction;
        }
      }
    } else if (link_ && name == "img") {
      AddText(tag.Value("alt").value_or(""));
    }
    // Past kMaxDepth an element is not pushed, and its end tag then matches only an ancestor of
    // the same name, if any.
    if (!IsVoidElement(name) && !tag.IsSelfClosing() && open_.size() < kMaxDepth) {
      open_.push_back({std::string(name), pagination, direction});
      if (pagination) ++paginationDepth_;
    }
  }

  void Text(std::string_view text) {
    if (link_) AddText(text);
  }

  // The next page by the rules, in order.
  std::optional<std::string> Result() {
    // Weighs a link still open at the end of the markup.
    EndLink();
    if (relNext_) return relNext_;
    if (pagerNext_) return pagerNext_;
    if (auto higher = NumberOneHigher(pageKey_); higher && Usable(*higher)) return higher;
    if (!IsWebAddress(pageKey_)) return std::nullopt;
    std::unordered_set<std::string> forms;
    // Candidates and hrefs are compared by PageAddressKey. hrefs_ is in page order, so the first
    // link in one of the page-two forms wins.
    for (const std::string& form : PageTwoForms(pageKey_)) forms.insert(PageAddressKey(form));
    for (const std::string& href : hrefs_) {
      auto address = Usable(href);
      if (address && forms.contains(PageAddressKey(*address))) return address;
    }
    return std::nullopt;
  }

 private:
  bool InPagination() const { return paginationDepth_ > 0; }

  // Pops the innermost open element with this name and every element opened after it, lowering
  // paginationDepth_ for each pagination element popped; an end tag with no match is ignored. With
  // five open and the match at index 2, keep is 5-2-1=2.
  void Close(std::string_view name) {
    const auto it = std::find_if(open_.rbegin(), open_.rend(),
                                 [&](const OpenElement& e) { return e.name == name; });
    if (it == open_.rend()) return;
    const std::size_t keep = open_.size() - static_cast<std::size_t>(it - open_.rbegin()) - 1;
    for (std::size_t i = keep; i < open_.size(); ++i) {
      if (open_[i].pagination) --paginationDepth_;
    }
    open_.resize(keep);
  }

  void AddText(std::string_view text) {
    // Appends only while the text is at most kMaxLabel long, each piece cut to kMaxLabel+1, so the
    // text never exceeds 513 bytes and an overlong label stays over kMaxLabel.
    if (link_->text.size() <= kMaxLabel) link_->text.append(text.substr(0, kMaxLabel + 1));
  }

  // Weighs the link that ends here as the pagination's "next".
  void EndLink() {
    if (!link_) return;
    // Taken out and reset before any return, so the next <a> always starts fresh.
    const OpenLink link = std::move(*link_);
    link_.reset();
    if (!link.pagination) return;
    LinkSays says = LinkSays::Nothing;
    // The aria-label, then the title, then the text are read; the first one that says something
    // decides, and overlong ones are skipped.
    for (const std::optional<std::string>& label :
         {link.ariaLabel, link.title, std::optional<std::string>(link.text)}) {
      if (label && label->size() <= kMaxLabel) says = pager::ReadLabel(*label);
      if (says != LinkSays::Nothing) break;
    }
    // Rank 4 for a word, 3 for a "next" direction on a link whose labels say nothing else, 2 for a
    // single arrow, 1 for a double arrow. Rank 0 never replaces anything, and only a strictly
    // higher rank does, so ties keep the earliest link.
    int rank = 0;
    if (says == LinkSays::Next) {
      rank = 4;
    } else if (says != LinkSays::Other && link.direction == Direction::Next) {
      rank = 3;
    } else if (says == LinkSays::NextArrow) {
      rank = 2;
    } else if (says == LinkSays::NextDouble) {
      rank = 1;
    }
    if (rank <= pagerRank_) return;
    // An unusable address takes no rank, so a later link of the same rank can still win.
    if (auto address = Usable(link.href)) {
      pagerNext_ = std::move(address);
      pagerRank_ = rank;
    }
  }

  // The absolute address of a reference, when it may be a next page.
  std::optional<std::string> Usable(std::string_view reference) const {
    std::optional<std::string> address = resolver_.Resolve(reference, false);
    // Refuses a reference that does not resolve, one that is not http(s), and one that leads back
    // to this page once fragments are dropped.
    if (!address || !IsWebAddress(*address) || PageAddressKey(*address) == pageKey_) {
      return std::nullopt;
    }
    return address;
  }

  const std::string pageKey_;
  // Held by reference: the resolver must outlive the reader, as it does within NextPage.
  const ReferenceResolver& resolver_;
  std::vector<OpenElement> open_;
  int paginationDepth_ = 0;
  std::optional<OpenLink> link_;
  // The href of every <a>, in page order, kept for the page-two search in Result.
  std::vector<std::string> hrefs_;
  std::optional<std::string> relNext_;
  std::optional<std::string> pagerNext_;
  int pagerRank_ = 0;
};

}  // namespace

std::string PageAddressKey(std::string_view url) {
  std::string key = ComparableAddress(url);
  // Everything from the first "#" is cut away, so two addresses that differ only in their fragment
  // share one key.
  if (const std::size_t hash = key.find('#'); hash != std::string::npos) key.resize(hash);
  return key;
}

bool IsWebAddress(std::string_view url) noexcept {
  return text::StartsWithNoCase(url, "http://") || text::StartsWithNoCase(url, "https://");
}

std::string SiteOf(std::string_view url) {
  std::string host = UrlHost(url);
  if (host.starts_with("www.")) host.erase(0, 4);
  return host;
}

std::optional<std::string> NextPage(std::string_view markup, std::string_view pageUrl,
                                    const ReferenceResolver& resolver) {
  NextLinkReader reader(pageUrl, resolver);
  html::ForEachTagAndText(
      markup, [&](const html::Tag& tag) { reader.Tag(tag); },
      [&](std::string_view text) { reader.Text(text); });
  return reader.Result();
}

std::optional<std::string> NextPage(const AnalysedPage& page) {
  const PageSnapshot& read = *page.snapshot;
  // References resolve against the page's base when it has one, otherwise against its location.
  const ReferenceResolver resolver(read.baseUrl.empty() ? read.locationUrl : read.baseUrl);
  return NextPage(page.Source(), read.locationUrl, resolver);
}

std::vector<ThumbnailLink> PhotoPageLinks(std::string_view markup,
                                          const ReferenceResolver& resolver) {
  // Keeps only links whose target is an http(s) address and not an image file.
  return LinkedPictures(markup, resolver, [](const std::string& target) {
    return IsWebAddress(target) && !NamesImageFile(target);
  });
}

}  // namespace velmora
