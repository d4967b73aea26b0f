#include "analysis/CssUrls.h"

#include <glib.h>

#include <algorithm>

#include "analysis/HtmlText.h"
#include "analysis/TextSearch.h"

namespace velmora {

namespace {

using text::npos;

// True when a url() function starts at `at`: "url(" in any letter case that does not end a
// longer name.
bool StartsUrlFunction(std::string_view css, std::size_t at) {
  return text::StartsWithNoCase(css.substr(at), "url(") &&
         (at == 0 || !(g_ascii_isalnum(css[at - 1]) || css[at - 1] == '-' || css[at - 1] == '_'));
}

// The position after the string that starts at `at` with a quote: after its closing quote, or
// the end of the text when it has none. A backslash escapes the character after it.
std::size_t StringEnd(std::string_view css, std::size_t at) {
  for (std::size_t i = at + 1; i < css.size(); ++i) {
    if (css[i] == '\\') {
      ++i;
    } else if (css[i] == css[at]) {
      return i + 1;
    }
  }
  return css.size();
}

// The text with each comment ("/* ... */", or to the end when it is not closed) made one blank.
// Strings and the argument of an unquoted url() hold no comment: they are kept as they are.
std::string WithoutComments(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (std::size_t i = 0; i < css.size();) {
    if (css.substr(i, 2) == "/*") {
      const std::size_t close = css.find("*/", i + 2);
      i = close == npos ? css.size() : close + 2;
      out.push_back(' ');
      continue;
    }
    std::size_t end = i + 1;  // what is kept as it is
    if (css[i] == '"' || css[i] == '\'') {
      end = StringEnd(css, i);
    } else if (StartsUrlFunction(css, i)) {
      end = i + 4;
      while (end < css.size() && text::IsAsciiBlank(css[end])) ++end;
      if (end < css.size() && css[end] != '"' && css[end] != '\'') {
        end = std::min(css.find(')', end), css.size());
      }
    }
    out.append(css.substr(i, end - i));
    i = end;
  }
  return out;
}

// One url() after its "(": quoted or not, with CSS escapes read. Returns the position after ")".
std::size_t ReadCssUrl(std::string_view css, std::size_t i, std::string& url) {
  while (i < css.size() && text::IsAsciiBlank(css[i])) ++i;
  char quote = 0;
  if (i < css.size() && (css[i] == '"' || css[i] == '\'')) quote = css[i++];
  for (; i < css.size(); ++i) {
    const char c = css[i];
    if (quote ? c == quote : (c == ')' || text::IsAsciiBlank(c))) break;
    if (c == '\\' && i + 1 < css.size()) {
      // U+005C REVERSE SOLIDUS (\): a hex escape up to six digits and one blank, or the next
      // character as it is.
      std::size_t j = i + 1;
      char32_t cp = 0;
      while (j < css.size() && j < i + 7 && g_ascii_isxdigit(css[j])) {
        cp = cp * 16 + static_cast<char32_t>(g_ascii_xdigit_value(css[j]));
        ++j;
      }
      if (j > i + 1) {
        if (j < css.size() && text::IsAsciiBlank(css[j])) ++j;
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        html::AppendUtf8(url, cp);
        i = j - 1;
      } else {
        url.push_back(css[++i]);
      }
      continue;
    }
    url.push_back(c);
  }
  const std::size_t close = css.find(')', i);
  return close == npos ? css.size() : close + 1;
}

// CssUrls of a text without comments.
std::vector<std::string> UrlsOf(std::string_view css) {
  std::vector<std::string> urls;
  for (std::size_t at = text::FindNoCase(css, "url("); at != npos;
       at = text::FindNoCase(css, "url(", at + 1)) {
    if (!StartsUrlFunction(css, at)) continue;
    std::string url;
    const std::size_t next = ReadCssUrl(css, at + 4, url);
    if (!text::TrimAsciiBlanks(url).empty()) urls.push_back(std::move(url));
    at = next - 1;
  }
  return urls;
}

}  // namespace

std::vector<std::string> CssUrls(std::string_view css) {
  return css.find("/*") == npos ? UrlsOf(css) : UrlsOf(WithoutComments(css));
}

std::vector<std::string> StyleBackgroundUrls(std::string_view css) {
  const std::string plain = WithoutComments(css);
  const std::string_view style = plain;
  std::vector<std::string> urls;
  std::size_t start = 0;
  char quote = 0;
  int parens = 0;
  for (std::size_t i = 0; i <= style.size(); ++i) {
    const char c = i < style.size() ? style[i] : ';';
    if (quote) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      if (i < style.size()) continue;
    } else if (c == '"' || c == '\'') {
      quote = c;
      continue;
    } else if (c == '(') {
      ++parens;
    } else if (c == ')' && parens > 0) {
      --parens;
    }
    if ((c != ';' || parens > 0) && i < style.size()) continue;
    const std::string_view declaration = style.substr(start, std::min(i, style.size()) - start);
    start = i + 1;
    const std::size_t colon = declaration.find(':');
    if (colon == npos) continue;
    const std::string property =
        text::AsciiLowerCopy(text::TrimAsciiBlanks(declaration.substr(0, colon)));
    if (property != "background" && property != "background-image") continue;
    for (std::string& url : UrlsOf(declaration.substr(colon + 1))) urls.push_back(std::move(url));
  }
  return urls;
}

}  // namespace velmora
