// The checks that more than one family of invariants makes: an analysis kept in memory, the
// safety of the markup the program writes, and source.htm with where its links stand.
#include "fuzz/InvariantSupport.h"

#include <glib.h>

#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "analysis/HtmlText.h"
#include "analysis/UrlHelpers.h"

namespace velmora::invariants {

namespace {

// How long one character of the page text is once escaped for the view (EscapedForView).
std::size_t EscapedLength(char c) {
  return c == '<' || c == '\r' || c == '\n' ? 4 : 1;
}

// The start of a URL as a browser reads it from an attribute, up to `length` characters: leading
// controls and spaces dropped, tabs and line breaks dropped anywhere, in lower case.
std::string AsBrowserReadsIt(std::string_view url, std::size_t length) {
  std::string out;
  for (const char c : url) {
    if (out.size() == length) break;
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (out.empty() && static_cast<unsigned char>(c) <= 0x20) continue;
    out += g_ascii_tolower(c);
  }
  return out;
}

// The names the source view may link, each with the URLs it may link to: pair 0 first, then pair
// 1, then the census's pictures, skipping empty names and URLs that may not be linked. Keyed by
// the name as the view shows it (two names can look the same once escaped, hence a list).
std::unordered_map<std::string, std::vector<std::string>> LinkableNames(
    const ListPairs& lists, const std::vector<CensusImage>& census) {
  std::unordered_map<std::string, std::vector<std::string>> byShownName;
  std::unordered_set<std::string> taken;
  const auto add = [&](const std::string& name, const std::string& url) {
    if (name.empty() || !IsLinkableUrl(url) || !taken.insert(name).second) return;
    byShownName[EscapedForView(name)].push_back(url);
  };
  for (const int pair : {kLinkedImagesPair, kShownImagesPair}) {
    for (std::size_t i = 0; i < lists.frmList[pair].size(); ++i) {
      add(lists.frmList[pair][i], lists.Links[pair][i]);
    }
  }
  for (const CensusImage& image : census) {
    add(image.name, image.url);
    for (const std::string& url : image.alsoAt) add(ImageFileName(url), url);
  }
  return byShownName;
}

}  // namespace

AnalysisRun RunOf(const SharedAnalysis& analysis, const WorkFiles& store) {
  AnalysisRun run{analysis,
                  store,
                  analysis->lists,
                  analysis->census,
                  {},
                  {},
                  analysis->sourceView.lexically_relative(store.Folder()),
                  analysis->gallery.lexically_relative(store.Folder())};
  for (const WorkFileFailure& failure : analysis->failures) {
    run.failures.push_back(failure.path.string() + ": " + failure.error.message());
  }
  std::error_code ignored;  // a store in memory can always be listed and read
  for (const std::string& name : store.FileNames(ignored)) {
    run.files[name] = store.ReadFile(name).value_or("");
  }
  return run;
}

AnalysisRun AnalyzeInMemory(const PageSnapshot& page, bool startLikeBrowser) {
  const WorkFiles store = WorkFiles::InMemory(kRunFolder);
  if (startLikeBrowser) store.CreateMissingWorkFiles();
  return RunOf(AnalyzePage(page, store), store);
}

std::string_view RecordOf(const std::string& file) {
  return std::string_view(file).substr(0, file.size() - std::min(file.size(), kCrLf.size()));
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text.substr(0, 200)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  if (text.size() > 200) out += "...";
  return out + "\"";
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (g_ascii_tolower(s[i]) != g_ascii_tolower(prefix[i])) return false;
  }
  return true;
}

bool ContainsNoCase(std::string_view s, std::string_view needle) {
  if (needle.empty()) return true;
  // Only where the first character matches, in either case, each found on its own.
  const char lower = g_ascii_tolower(needle[0]);
  const char upper = g_ascii_toupper(needle[0]);
  for (const char first : {lower, upper}) {
    for (std::size_t i = s.find(first);
         i != std::string_view::npos && i + needle.size() <= s.size(); i = s.find(first, i + 1)) {
      if (StartsWithNoCase(s.substr(i), needle)) return true;
    }
    if (lower == upper) break;
  }
  return false;
}

// The page text as the source view must show it outside its links: "<" as "&lt;", every CR and
// every LF as "<BR>".
std::string EscapedForView(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '\r' || c == '\n') {
      out += "<BR>";
    } else {
      out += c;
    }
  }
  return out;
}

// An href or src value the generated pages may hold (references already decoded): a web or file
// address or an image data URL, never a script.
std::string CheckLinkTarget(std::string_view file, std::string_view url) {
  // The schemes are told apart by their first characters.
  const std::string read = AsBrowserReadsIt(url, 16);
  if (read.starts_with("javascript:") || read.starts_with("vbscript:")) {
    return std::string(file) + " links to a script: " + Quoted(url);
  }
  static constexpr std::array<std::string_view, 5> kSafe{
      "http:", "https:", "ftp:", "file:", "data:image/"};
  for (std::string_view prefix : kSafe) {
    if (read.starts_with(prefix)) return {};
  }
  return std::string(file) + " links to a URL that may not be linked: " + Quoted(url);
}

// An attribute value as written between single quotes: escaped, so it holds none of < > " '.
std::string CheckAttributeText(std::string_view file, std::string_view value) {
  if (value.find_first_of("<>\"") != std::string_view::npos) {
    return std::string(file) + " has an attribute value that is not escaped: " + Quoted(value);
  }
  return {};
}

// The single-quoted value that starts at `from`, or nothing when the quote is never closed.
std::optional<ParsedAttribute> QuotedValueAt(std::string_view text, std::size_t from) {
  const std::size_t close = text.find('\'', from);
  if (close == std::string_view::npos) return std::nullopt;
  return ParsedAttribute{std::string(text.substr(from, close - from)), close + 1};
}

// Checks source.htm and gives where its links stand in the page text (in page-text positions).
std::string CheckSourceView(std::string_view record, const std::string& source,
                            const ListPairs& lists, const std::vector<CensusImage>& census,
                            std::vector<LinkRange>& links) {
  constexpr std::string_view kFile = "source.htm";
  constexpr std::string_view kOpen = "<a href='";
  const auto linkable = LinkableNames(lists, census);
  std::string plain;  // the view with its links taken out
  std::optional<std::string> openUrl;
  std::size_t textStart = 0;
  std::size_t i = 0;
  while (i < record.size()) {
    const std::size_t lt = record.find('<', i);
    plain.append(record.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i));
    if (lt == std::string_view::npos) break;
    const std::string_view rest = record.substr(lt);
    if (rest.starts_with("<BR>")) {
      plain += "<BR>";
      i = lt + 4;
    } else if (rest.starts_with(kOpen)) {
      if (openUrl) return "source.htm has a link inside a link at offset " + std::to_string(lt);
      const std::optional<ParsedAttribute> href = QuotedValueAt(record, lt + kOpen.size());
      if (!href || record.substr(href->end, 1) != ">") {
        return "source.htm has a link tag that is not closed at offset " + std::to_string(lt);
      }
      if (std::string e = CheckAttributeText(kFile, href->raw); !e.empty()) return e;
      const std::string url = html::DecodeCharacterReferences(href->raw);
      if (std::string e = CheckLinkTarget(kFile, url); !e.empty()) return e;
      openUrl = url;
      textStart = plain.size();
      i = href->end + 1;
    } else if (rest.starts_with("</a>")) {
      if (!openUrl)
        return "source.htm closes a link it never opened at offset " + std::to_string(lt);
      const std::string shown = plain.substr(textStart);
      const auto it = linkable.find(shown);
      if (it == linkable.end()) {
        return "source.htm links text that is no linkable recorded name: " + Quoted(shown);
      }
      bool known = false;
      for (const std::string& url : it->second) known = known || url == *openUrl;
      if (!known) {
        return "source.htm links the name " + Quoted(shown) + " to " + Quoted(*openUrl) +
               ", which is not its recorded URL " + Quoted(it->second.front());
      }
      links.push_back({textStart, plain.size(), *openUrl});
      openUrl.reset();
      i = lt + 4;
    } else {
      return "source.htm holds markup that the view does not write, at offset " +
             std::to_string(lt) + ": " + Quoted(rest.substr(0, 40));
    }
  }
  if (openUrl) return "source.htm ends inside a link";
  const std::string expected = EscapedForView(source);
  if (plain != expected) {
    std::size_t at = 0;
    while (at < plain.size() && at < expected.size() && plain[at] == expected[at]) ++at;
    return "source.htm without its links is not the escaped page text; they differ at offset " +
           std::to_string(at) + ": view " + Quoted(std::string_view(plain).substr(at, 60)) +
           ", page " + Quoted(std::string_view(expected).substr(at, 60));
  }
  // From positions in the escaped text to positions in the page text: a link starts and ends
  // where a character of the page starts in the escaped text.
  std::vector<std::size_t> pageAt(expected.size() + 1, std::string::npos);
  std::size_t escaped = 0;
  for (std::size_t k = 0; k < source.size(); ++k) {
    pageAt[escaped] = k;
    escaped += EscapedLength(source[k]);
  }
  pageAt[escaped] = source.size();
  for (LinkRange& link : links) {
    if (pageAt[link.begin] == std::string::npos || pageAt[link.end] == std::string::npos) {
      return "source.htm has a link that cuts an escape at offset " + std::to_string(link.begin);
    }
    link.begin = pageAt[link.begin];
    link.end = pageAt[link.end];
  }
  return {};
}

}  // namespace velmora::invariants
