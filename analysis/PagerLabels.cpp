// The words of pagination links: a label is decoded, case-folded and made NFKC (so a no-break
// space is a space and "Ｎｅｘｔ" is "next"), its arrows counted and dropped, what is left compared
// with the "next" words.
#include "analysis/PagerLabels.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analysis/HtmlText.h"
#include "analysis/TextSearch.h"

namespace velmora::pager {

namespace {

// "Next" in the languages a gallery is met in, case-folded, one blank between words.
constexpr std::string_view kNextWords[]{"next",
                                        "next page",
                                        "older",
                                        "older posts",
                                        "older entries",
                                        "weiter",
                                        "nächste",
                                        "nächste seite",
                                        "vorwärts",
                                        "suivant",
                                        "suivante",
                                        "page suivante",
                                        "siguiente",
                                        "página siguiente",
                                        "successiva",
                                        "successivo",
                                        "pagina successiva",
                                        "avanti",
                                        "volgende",
                                        "volgende pagina",
                                        "próxima",
                                        "próxima página",
                                        "seguinte",
                                        "página seguinte",
                                        "następna",
                                        "następna strona",
                                        "dalej",
                                        "далее",
                                        "следующая",
                                        "следующая страница",
                                        "вперёд",
                                        "вперед",
                                        "次へ",
                                        "次のページ",
                                        "次",
                                        "下一页",
                                        "下一頁",
                                        "下页",
                                        "다음",
                                        "다음 페이지",
                                        "sonraki",
                                        "nästa",
                                        "næste",
                                        "neste",
                                        "seuraava",
                                        "další",
                                        "következő",
                                        "επόμενη",
                                        "التالي",
                                        "הבא",
                                        "tiếp"};

// Arrows that point on (single and double) and back.
constexpr std::array<gunichar, 18> kOnArrows{0x203A, 0x2192, 0x003E, 0x27E9, 0x3009, 0x276F,
                                             0x25B6, 0x25BA, 0x25B8, 0x27F6, 0x2794, 0x279C,
                                             0x27A1, 0x21E8, 0x23F5, 0x2799, 0x232A, 0x2023};
// Double arrows are counted apart from single ones, so a lone single arrow can read as NextArrow
// while any double arrow makes the label NextDouble.
constexpr std::array<gunichar, 3> kOnDoubleArrows{0x00BB, 0x226B, 0x21D2};
// A back arrow makes a label without words Other, and a label with words and a back arrow can
// never read as Next.
constexpr std::array<gunichar, 19> kBackArrows{
    0x2039, 0x2190, 0x003C, 0x27E8, 0x3008, 0x276E, 0x25C0, 0x25C4, 0x25C2, 0x27F5,
    0x2B05, 0x21E6, 0x23F4, 0x00AB, 0x226A, 0x21D0, 0x2329, 0x21E4, 0x21E0};

// Named references that labels use for arrows and blanks, beyond those an address needs.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kLabelReferences{{
    {"&raquo;", "\u00BB"},
    {"&rsaquo;", "\u203A"},
    {"&rarr;", "\u2192"},
    {"&laquo;", "\u00AB"},
    {"&lsaquo;", "\u2039"},
    {"&larr;", "\u2190"},
    {"&hellip;", "\u2026"},
    {"&ensp;", " "},
}};

template <std::size_t N>
bool IsOneOf(gunichar c, const std::array<gunichar, N>& set) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

// Deleter so that strings glib allocates are released with g_free when a GText leaves scope, on
// every return path of Folded.
struct GFree {
  void operator()(gchar* p) const noexcept { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFree>;

// The label as words compare: valid UTF-8, case-folded, NFKC.
std::string Folded(std::string_view label) {
  // Character references are decoded first; the named arrow and blank references below then become
  // their characters, so "&raquo;" counts as an arrow and "&ensp;" as a blank.
  std::string decoded = html::DecodeCharacterReferences(label);
  for (const auto& [name, character] : kLabelReferences) {
    // The replace runs only when the name appears as written here.
    if (decoded.find(name) != std::string::npos) {
      decoded = text::ReplaceAllNoCase(decoded, name, character);
    }
  }
  // Invalid sequences are replaced first because g_utf8_casefold and g_utf8_normalize expect valid
  // UTF-8.
  const GText valid(g_utf8_make_valid(decoded.data(), static_cast<gssize>(decoded.size())));
  const GText folded(g_utf8_casefold(valid.get(), -1));
  // Folding comes before NFKC (G_NORMALIZE_ALL_COMPOSE), so a compatibility form folds and then
  // maps to its plain letters: "Ｎｅｘｔ" ends as "next".
  const GText normal(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_ALL_COMPOSE));
  // g_utf8_normalize can return null; the folded text is then used as it is.
  return normal ? std::string(normal.get()) : std::string(folded.get());
}

// The ASCII words of an attribute value, in lower case: runs of letters and digits.
std::vector<std::string> AsciiWords(std::string_view value) {
  std::vector<std::string> words;
  std::string word;
  // Any byte that is not an ASCII letter or digit ends a word, each byte of a non-ASCII character
  // included: "Paginación" gives "paginaci" and "n".
  for (const char c : value) {
    if (g_ascii_isalnum(c)) {
      word.push_back(text::AsciiLower(c));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

LinkSays ReadLabel(std::string_view label) {
  const std::string folded = Folded(label);
  std::string words;
  int on = 0;
  int onDouble = 0;
  int back = 0;
  bool blank = false;
  // The folded label is walked one character at a time: arrows are counted, blanks and punctuation
  // only mark a gap, and every other character joins `words`.
  for (const char* p = folded.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // Arrow sets are tested before punctuation, since arrows such as ">" would otherwise be
    // dropped as gaps; an arrow neither adds a character nor marks a gap, so "next›page" reads as
    // "nextpage".
    if (IsOneOf(c, kOnArrows)) {
      ++on;
    } else if (IsOneOf(c, kOnDoubleArrows)) {
      ++onDouble;
    } else if (IsOneOf(c, kBackArrows)) {
      ++back;
    } else if (g_unichar_isspace(c) || g_unichar_ispunct(c) || g_unichar_iscntrl(c)) {
      // Blanks, punctuation and symbols ("|", "…", "·") stand between words.
      blank = !words.empty();
    } else {
      // A gap becomes one space only before a word character and after a first one, so leading,
      // doubled and trailing blanks leave none: "  Next   page " gives "next page".
      if (blank) words.push_back(' ');
      blank = false;
      words.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
  }
  // With no words, or digits only (a page number such as "2"), the arrows decide: ">>" has on 2
  // and reads NextDouble, "›" alone NextArrow, any back arrow Other, none Nothing.
  if (words.empty() ||
      std::all_of(words.begin(), words.end(), [](char c) { return g_ascii_isdigit(c); })) {
    if (back > 0) return LinkSays::Other;
    if (on == 1 && onDouble == 0) return LinkSays::NextArrow;
    if (on + onDouble > 0) return LinkSays::NextDouble;
    return LinkSays::Nothing;
  }
  // Words must equal a list entry whole, with arrows beside them allowed: "Next ›" is Next, "Next
  // article" is Other.
  if (back == 0 &&
      std::find(std::begin(kNextWords), std::end(kNextWords), words) != std::end(kNextWords)) {
    return LinkSays::Next;
  }
  return LinkSays::Other;
}

Direction ClassDirection(std::string_view classes) {
  Direction direction = Direction::None;
  // A back word returns at once while a next word only sets the result, so "next prev" and
  // "prev-next" both give Back.
  for (const std::string& word : AsciiWords(classes)) {
    if (word == "prev" || word == "previous" || word == "newer") return Direction::Back;
    if (word == "next" || word == "nextpage" || word == "older") direction = Direction::Next;
  }
  return direction;
}

bool NamesPagination(std::string_view value) {
  const std::vector<std::string> words = AsciiWords(value);
  constexpr std::array<std::string_view, 5> kBlockWords{"pager", "paging", "pagenav", "pagenavi",
                                                        "pagelinks"};
  constexpr std::array<std::string_view, 5> kAfterPage{"nav", "navigation", "numbers", "links",
                                                       "list"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The prefixes catch "pagination", "paginator" and the "paginaci" that AsciiWords makes of
    // "Paginación".
    if (word.starts_with("paginat") || word.starts_with("paginac") ||
        std::find(kBlockWords.begin(), kBlockWords.end(), word) != kBlockWords.end()) {
      return true;
    }
    // The i + 1 bound keeps a trailing "page" from reading past the end; "page-nav" gives "page",
    // "nav" and matches, a lone "page" does not.
    if (word == "page" && i + 1 < words.size() &&
        std::find(kAfterPage.begin(), kAfterPage.end(), words[i + 1]) != kAfterPage.end()) {
      return true;
    }
  }
  return false;
}

}  // namespace velmora::pager
