// The checker of the source views, shared by the fuzz target and the tests: the page analysed
// once in memory, then each chosen view of it written as its work file and read back as a
// browser would meet it.
#include "fuzz/SourceViewInvariants.h"

#include <glib.h>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/HtmlText.h"
#include "analysis/ServedText.h"
#include "analysis/SourceView.h"
#include "analysis/TextSearch.h"
#include "analysis/WorkFiles.h"
#include "fuzz/InvariantSupport.h"

namespace velmora {

namespace {

using namespace invariants;

// Every generated view must start with exactly these bytes and end with kViewEnd, and the checker
// takes the body to be what lies between the body tag and kViewEnd.
constexpr std::string_view kViewStart = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
constexpr std::string_view kViewEnd = "</body></html>";

// Gives the options as text for messages, such as "(wrap on, line numbers off, colours on)".
std::string Describe(const SourceViewOptions& options) {
  return std::string("(wrap ") + (options.wrap ? "on" : "off") + ", line numbers " +
         (options.lineNumbers ? "on" : "off") + ", colours " + (options.colours ? "on" : "off") +
         ")";
}

// The start tag of a view's body for its options.
std::string BodyTag(const SourceViewOptions& options) {
  // The class order is fixed as "w n", so a body tag that writes them the other way fails the
  // check.
  if (options.wrap && options.lineNumbers) return "<body class=\"w n\">";
  if (options.wrap) return "<body class=\"w\">";
  if (options.lineNumbers) return "<body class=\"n\">";
  return "<body>";
}

// The pieces of a link (cut where a line or a colour ends) and links to one URL that touch, made
// one range each: the same names linked give the same ranges, however they are cut.
std::vector<LinkRange> Merged(const std::vector<LinkRange>& links) {
  // Neighbouring ranges are joined only when one ends exactly where the next begins and both have
  // the same URL: [0,4) and [4,9) to one URL become [0,9), while [0,4) and [5,9) stay two. The
  // input must come in text order, as the views' links are pushed.
  std::vector<LinkRange> merged;
  for (const LinkRange& link : links) {
    if (!merged.empty() && merged.back().end == link.begin && merged.back().url == link.url) {
      merged.back().end = link.end;
    } else {
      merged.push_back(link);
    }
  }
  return merged;
}

// Lists the ranges as half-open [begin,end) with their text and URL, for messages, or "none"; each
// range must lie within `text`.
std::string DescribeLinks(const std::vector<LinkRange>& links, const std::string& text) {
  std::string out;
  for (const LinkRange& link : links) {
    out += "[" + std::to_string(link.begin) + "," + std::to_string(link.end) + ") " +
           Quoted(std::string_view(text).substr(link.begin, link.end - link.begin)) + " -> " +
           Quoted(link.url) + "; ";
  }
  return out.empty() ? "none" : out;
}

// The names that may be linked to each URL.
std::unordered_map<std::string, std::vector<std::string>> NamesByUrl(
    const ListPairs& lists, const std::vector<CensusImage>& census) {
  // Links[pair] is read at frmList[pair]'s indices, so the two are treated as parallel lists of
  // URLs and names. Each census picture adds its name under its own URL, and the file name of each
  // other address under that address. Names pile up per URL, duplicates included.
  std::unordered_map<std::string, std::vector<std::string>> names;
  for (const int pair : {kLinkedImagesPair, kShownImagesPair}) {
    for (std::size_t i = 0; i < lists.frmList[pair].size(); ++i) {
      names[lists.Links[pair][i]].push_back(lists.frmList[pair][i]);
    }
  }
  for (const CensusImage& image : census) {
    names[image.url].push_back(image.name);
    for (const std::string& url : image.alsoAt) names[url].push_back(ImageFileName(url));
  }
  return names;
}

// Checks a generated view of `text` (analysis/SourceViews.h) as a browser would meet it: its own
// head, then nothing but its lines, each line's text a line of the page with its line break, in
// spans of its colours and links to recorded pictures; the text of all lines, references
// decoded, is the page's text. Gives where its links stand in the text.
std::string CheckGeneratedView(const std::string& name, std::string_view view,
                               const std::string& text, const SourceViewOptions& options,
                               const ListPairs& lists, const std::vector<CensusImage>& census,
                               std::vector<LinkRange>& links) {
  if (!g_utf8_validate(view.data(), static_cast<gssize>(view.size()), nullptr)) {
    return name + " is not valid UTF-8 (or holds a NUL byte)";
  }
  if (!view.starts_with(kViewStart)) return name + " does not start with its doctype and charset";
  const std::size_t bodyAt = view.find("<body");
  if (bodyAt == std::string_view::npos) return name + " has no body";
  // The head is everything before the first "<body"; it must name a Content-Security-Policy and
  // hold no "<script", both matched without regard to case.
  const std::string_view head = view.substr(0, bodyAt);
  if (!ContainsNoCase(head, "Content-Security-Policy")) return name + " sets no script policy";
  if (ContainsNoCase(head, "<script")) return name + " holds \"<script\" in its head";
  const std::string bodyTag = BodyTag(options);
  if (!view.substr(bodyAt).starts_with(bodyTag)) {
    return name + " starts its body with " + Quoted(view.substr(bodyAt, 30)) + " instead of " +
           Quoted(bodyTag);
  }
  if (!view.ends_with(kViewEnd)) return name + " does not end with " + Quoted(kViewEnd);
  const std::size_t from = bodyAt + bodyTag.size();
  // Guards the length computed below from wrapping when the body tag and the end would overlap.
  if (view.size() < from + kViewEnd.size()) return name + " ends inside its body tag";
  const std::string_view body = view.substr(from, view.size() - from - kViewEnd.size());
  const auto names = NamesByUrl(lists, census);
  // Quotes up to 40 bytes of the body from offset i for messages.
  const auto at = [&](std::size_t i) {
    return " at body offset " + std::to_string(i) + ": " + Quoted(body.substr(i, 40));
  };

  // The loop below walks the body once as a small state machine: text goes into `copied`, and tags
  // must be exactly those the views write, nested as block, line, piece, span, link. Blocks and
  // pieces are optional; spans may sit in pieces and links in spans, never the reverse.
  std::string copied;  // the text a reader selects and copies
  std::size_t lines = 0;
  bool inLine = false;
  bool lastLineEnded = true;  // the line before ended with a line break
  std::size_t lineStart = 0;
  bool inSpan = false;
  bool inPiece = false;              // a piece of a long line
  std::optional<std::size_t> block;  // the lines of the block open now
  std::vector<std::size_t> blocks;   // the lines of each block closed
  std::optional<std::string> link;
  std::size_t linkStart = 0;
  for (std::size_t i = 0; i < body.size();) {
    const std::string_view rest = body.substr(i);
    const char c = body[i];
    // Any byte but '<' outside a line is text outside the lines, whitespace between divs included.
    if (c != '<' && !inLine) return name + " has text outside its lines" + at(i);
    if (c == '&') {
      // Only the four references the views write are accepted, and each adds its one character to
      // the copied text. A carriage return must come as "&#13;", never raw.
      static constexpr std::pair<std::string_view, char> kReferences[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#13;", '\r'}};
      bool known = false;
      for (const auto& [reference, character] : kReferences) {
        if (!rest.starts_with(reference)) continue;
        copied += character;
        i += reference.size();
        known = true;
        break;
      }
      if (!known) return name + " has a \"&\" that is not escaped" + at(i);
      continue;
    }
    // A raw '>' or carriage return in text fails, because the views must write both as references.
    if (c == '>' || c == '\r') return name + " has an unescaped character" + at(i);
    if (c != '<') {
      copied += c;
      ++i;
      continue;
    }
    // A block starts its line count at 0; blocks may not nest, and a block may not open inside a
    // line.
    if (rest.starts_with("<div class=\"k\">")) {
      if (inLine || block) return name + " opens a block inside a line or block" + at(i);
      block = 0;
      // 15 is the length of "<div class=\"k\">".
      i += 15;
    } else if (rest.starts_with("<div id=\"")) {
      // A line's id must be LineAnchor of its number, counted from 1 across the whole view rather
      // than per block, and a line may start only after the previous line ended in a line break.
      if (inLine) return name + " opens a line inside a line" + at(i);
      if (!block) return name + " has a line outside its blocks" + at(i);
      ++*block;
      if (!lastLineEnded) return name + " starts a line after one without a line break" + at(i);
      const std::size_t close = rest.find("\">");
      // 9 is the length of "<div id=\"", so the id is read from there up to the closing quote.
      if (close == std::string_view::npos || rest.substr(9, close - 9) != LineAnchor(lines + 1)) {
        return name + " does not number its line " + std::to_string(lines + 1) + at(i);
      }
      ++lines;
      inLine = true;
      lineStart = copied.size();
      i += close + 2;
    } else if (rest.starts_with("</div>") && !inLine && block) {
      if (*block == 0) return name + " has a block without lines" + at(i);
      blocks.push_back(*block);
      block.reset();
      i += 6;
    } else if (rest.starts_with("</div>")) {
      if (!inLine || inSpan || inPiece || link) {
        return name + " closes a line that is not open alone" + at(i);
      }
      // A line's copied text may hold at most one line break, and only at its very end. A line
      // without one may only be the last, which the next line's start and the check after the loop
      // enforce.
      const std::string_view line = std::string_view(copied).substr(lineStart);
      const std::size_t lineBreak = text::FindLineBreak(line, 0);
      lastLineEnded = lineBreak < line.size();
      if (lastLineEnded && lineBreak + text::LineBreakLength(line, lineBreak) != line.size()) {
        return name + " holds a line break inside line " + std::to_string(lines) + at(i);
      }
      inLine = false;
      i += 6;
    } else if (rest.starts_with("<span class=\"p\">")) {
      // Pieces of a long line appear only when wrap is off; wrapping leaves lines whole.
      if (options.wrap) return name + " cuts a wrapped line in pieces" + at(i);
      if (!inLine || inSpan || inPiece || link) {
        return name + " opens a piece of a line inside a piece, span or link" + at(i);
      }
      inPiece = true;
      // 16 is the length of "<span class=\"p\">".
      i += 16;
    } else if (rest.starts_with("</span>") && !inSpan && inPiece) {
      if (link) return name + " closes a piece of a line inside a link" + at(i);
      inPiece = false;
      i += 7;
    } else if (rest.starts_with("<span class=\"")) {
      if (!options.colours) return name + " colours text although colours are off" + at(i);
      if (!inLine || inSpan || link) return name + " opens a span inside a span or link" + at(i);
      // A colour span's class is exactly one letter from "tavcd" at offset 13, just after "<span
      // class=\"", followed by "\">", which makes 16 bytes in all.
      if (rest.size() < 16 || std::string_view("tavcd").find(rest[13]) == std::string_view::npos ||
          rest.substr(14, 2) != "\">") {
        return name + " has a span of a class the style does not know" + at(i);
      }
      inSpan = true;
      i += 16;
    } else if (rest.starts_with("</span>")) {
      if (!inSpan || link) return name + " closes a span that is not open alone" + at(i);
      inSpan = false;
      i += 7;
    } else if (rest.starts_with("<a href='")) {
      if (!inLine || link) return name + " opens a link inside a link" + at(i);
      // The href is single-quoted and read from offset i + 9, just past "<a href='"; the tag must
      // close right after the quote. The raw value must pass the attribute check, and its decoded
      // form must pass the link target check.
      const std::optional<ParsedAttribute> href = QuotedValueAt(body, i + 9);
      if (!href || body.substr(href->end, 1) != ">") return name + " has a broken link" + at(i);
      if (std::string e = CheckAttributeText(name, href->raw); !e.empty()) return e;
      link = html::DecodeCharacterReferences(href->raw);
      if (std::string e = CheckLinkTarget(name, *link); !e.empty()) return e;
      linkStart = copied.size();
      i = href->end + 1;
    } else if (rest.starts_with("</a>")) {
      if (!link) return name + " closes a link it never opened" + at(i);
      // The linked text is what was copied since the link opened, and it must be a non-empty part
      // of some name recorded for that URL. A link to a URL with the name "cat.jpg" may show
      // "cat", since a link may be cut where a line or colour ends.
      const std::string piece = copied.substr(linkStart);
      bool known = false;
      if (const auto it = names.find(*link); it != names.end()) {
        for (const std::string& linked : it->second) {
          known = known || (!piece.empty() && linked.find(piece) != std::string::npos);
        }
      }
      if (!known) {
        return name + " links " + Quoted(piece) + ", which is no name recorded for " +
               Quoted(*link);
      }
      // The ranges are offsets into the copied text, which must equal the page text, so they
      // compare with source.htm's ranges.
      links.push_back({linkStart, copied.size(), *link});
      link.reset();
      i += 4;
    } else {
      return name + " holds markup that the views do not write" + at(i);
    }
  }
  if (inLine || block) return name + " ends inside a line or block";
  // Every block must have as many lines as the first, except the last, which may have fewer: 3, 3,
  // 2 passes, while 3, 2, 3 and 2, 3 fail.
  for (std::size_t b = 0; b + 1 < blocks.size(); ++b) {
    if (blocks[b] != blocks[0]) return name + " has blocks of different numbers of lines";
  }
  if (blocks.size() > 1 && blocks.back() > blocks[0]) return name + " ends with a larger block";
  if (lines == 0) return name + " has no line";
  // The last line must not end in a line break, so a page text that ends in one must show as a
  // final empty line.
  if (lastLineEnded) return name + " ends with a line break and no line after it";
  if (copied != text) {
    // d becomes the first offset where the texts differ, or the shorter length when one text
    // starts the other.
    std::size_t d = 0;
    while (d < copied.size() && d < text.size() && copied[d] == text[d]) ++d;
    return name + " copies other text than the page's; they differ at offset " + std::to_string(d) +
           ": view " + Quoted(std::string_view(copied).substr(d, 60)) + ", page " +
           Quoted(std::string_view(text).substr(d, 60));
  }
  return {};
}

// The served text: valid, and the page's bytes themselves where they are valid UTF-8 and
// nothing names another encoding.
std::string CheckServedText(const ServedText& served, std::string_view bytes) {
  if (!html::IsWellFormedUtf8(served.text)) return "the served text is not valid UTF-8 without NUL";
  // When the origin is Content and the bytes are already well-formed UTF-8, the decoded text must
  // equal them byte for byte.
  if (served.origin == EncodingOrigin::Content && html::IsWellFormedUtf8(bytes) &&
      served.text != bytes) {
    return "the served text of valid UTF-8 is not the bytes themselves (read as " +
           served.encoding + ")";
  }
  // For windows-1252 read without a byte order mark, each input byte must become exactly one
  // character, so the UTF-8 character count equals the byte count.
  if (served.encoding == "windows-1252" && served.origin != EncodingOrigin::ByteOrderMark &&
      g_utf8_strlen(served.text.data(), static_cast<gssize>(served.text.size())) !=
          static_cast<glong>(bytes.size())) {
    return "the served text read as windows-1252 has not one character a byte";
  }
  return {};
}

// The source view in blocks of a few lines: its markup without the style and the blocks is
// source.htm's, and every block holds the same number of line breaks, a block ending right after
// one.
std::string CheckSourceBlocks(const std::string& bodyHtml, const AnalysisRun& run,
                              std::string_view sourceRecord) {
  constexpr std::string_view kOpen = "<div class=k>";
  constexpr std::string_view kClose = "</div>";
  // With kLines at 2, each block but the last must hold two "<BR>" and end right after the second.
  constexpr std::size_t kLines = 2;
  StringSink sink;
  // The blocks are written from well-formed UTF-8; the bytes are converted only when they are not
  // already well formed.
  const std::string text =
      html::IsWellFormedUtf8(bodyHtml) ? bodyHtml : html::WellFormedUtf8(bodyHtml);
  WriteSourceViewInBlocks(text, run.lists, run.census, sink, kLines);
  const std::string view = sink.Take();
  const std::size_t first = view.find(kOpen);
  if (first == std::string::npos || !view.starts_with("<style>") ||
      view.substr(0, first).find("</style>") == std::string::npos || !view.ends_with(kClose)) {
    return "the source view in blocks does not start with its style and a block and end with one";
  }
  std::string stripped;
  std::size_t at = first + kOpen.size();
  const std::string_view separator = "</div><div class=k>";
  // Walks the blocks by their separator and joins their contents without the wrappers; the join
  // must equal source.htm's record. The last block's breaks are not counted, so it may hold fewer
  // lines.
  for (;;) {
    const std::size_t cut = view.find(separator, at);
    const std::size_t end = cut == std::string::npos ? view.size() - kClose.size() : cut;
    const std::string_view block = std::string_view(view).substr(at, end - at);
    stripped += block;
    if (cut == std::string::npos) break;
    std::size_t breaks = 0;
    for (std::size_t b = block.find("<BR>"); b != std::string::npos;
         b = block.find("<BR>", b + 4)) {
      ++breaks;
    }
    if (breaks != kLines || !block.ends_with("<BR>")) {
      return "the source view in blocks ends a block elsewhere than after every second line "
             "break: " +
             Quoted(block.substr(block.size() > 40 ? block.size() - 40 : 0));
    }
    at = cut + separator.size();
  }
  if (stripped != sourceRecord) {
    return "the source view in blocks without its blocks is not source.htm";
  }
  return {};
}

// The views of the page as shown with the chosen option sets ("source.htm" for the default),
// and as served (the page's bytes, with the charset the transport named), each written as a work
// file too.
std::string CheckViews(const AnalysisRun& run, const std::string& bodyHtml,
                       const std::string& source, std::string_view servedCharset,
                       const std::vector<LinkRange>& sourceLinks, std::uint8_t shownSets,
                       std::uint8_t servedSets) {
  // at() throws when the entry is absent; CheckSourceViewInvariants makes sure it exists before
  // calling this.
  const std::string& sourceFile = run.files.at(std::string(workfile::kSourceView));
  const std::string_view sourceRecord = RecordOf(sourceFile);
  // The expected links are source.htm's, merged so that views cutting a link differently still
  // compare equal.
  const std::vector<LinkRange> expectedLinks = Merged(sourceLinks);
  const ServedText served = DecodeServedPage(bodyHtml, servedCharset);
  if (std::string e = CheckServedText(served, bodyHtml); !e.empty()) return e;
  const WorkFiles files = WorkFiles::InMemory();

  // Bit n of shownSets runs OptionSet(n), so shownSets 0b101 checks sets 0 and 2 and skips the
  // rest.
  for (std::size_t set = 0; set < kOptionSets; ++set) {
    if ((shownSets >> set & 1) == 0) continue;
    const SourceViewOptions options = OptionSet(set);
    // The view as its work file holds it; the file is written through the view's own writer.
    if (std::error_code e = WriteShownView(bodyHtml, run.lists, run.census, options, files); e) {
      return std::string(ShownViewFile(options)) + " could not be written: " + e.message();
    }
    const std::optional<std::string> file = files.ReadFile(ShownViewFile(options));
    if (!file || !file->ends_with(kCrLf)) {
      return std::string(ShownViewFile(options)) + " does not end with CR LF";
    }
    const std::string_view shown = RecordOf(*file);
    // The default options give source.htm itself, so that view is compared with the recorded
    // source.htm and checked in blocks instead of being parsed as a generated view.
    if (options.IsSourceHtm()) {
      if (shown != sourceRecord) return "the default view as shown is not source.htm";
      if (std::string e = CheckSourceBlocks(bodyHtml, run, sourceRecord); !e.empty()) return e;
      continue;
    }
    std::vector<LinkRange> links;
    if (std::string e = CheckGeneratedView("the view as shown " + Describe(options), shown, source,
                                           options, run.lists, run.census, links);
        !e.empty()) {
      return e;
    }
    if (Merged(links) != expectedLinks) {
      return "the view as shown " + Describe(options) +
             " links other names than source.htm: " + DescribeLinks(Merged(links), source) +
             " against " + DescribeLinks(expectedLinks, source);
    }
  }
  for (std::size_t set = 0; set < kOptionSets; ++set) {
    if ((servedSets >> set & 1) == 0) continue;
    const SourceViewOptions options = OptionSet(set);
    // The view as its work file holds it, written from the bytes as served.
    if (std::error_code e =
            WriteServedView(bodyHtml, servedCharset, run.lists, run.census, options, files);
        e) {
      return "served.htm could not be written: " + e.message();
    }
    // Every served set writes the same file name, so each pass reads what it has just written.
    const std::optional<std::string> file = files.ReadFile(workfile::kServedView);
    if (!file || !file->ends_with(kCrLf)) return "served.htm does not end with CR LF";
    const std::string_view view = RecordOf(*file);
    std::vector<LinkRange> links;
    if (std::string e = CheckGeneratedView("the view as served " + Describe(options), view,
                                           served.text, options, run.lists, run.census, links);
        !e.empty()) {
      return e;
    }
    // Served links are compared with source.htm's only when the served text equals the page's
    // source text, since another decoding moves the offsets.
    if (served.text == source && Merged(links) != expectedLinks) {
      return "the view as served " + Describe(options) + " links other names than source.htm";
    }
  }
  return {};
}

}  // namespace

SourceViewOptions OptionSet(std::size_t set) {
  // Bits 0, 1 and 2 fill the options' three fields in order, so set 5 gives true, false, true.
  return {(set & 1) != 0, (set & 2) != 0, (set & 4) != 0};
}

std::string CopiedText(std::string_view view) {
  // Gives the text a reader would copy from a view: everything after the body tag up to the last
  // "</body>", with tags dropped and references decoded. Without "<body" it gives "", and without
  // "</body>" the rest is kept whole.
  const std::size_t bodyAt = view.find("<body");
  if (bodyAt == std::string_view::npos) return {};
  std::string_view body = view.substr(bodyAt);
  body.remove_prefix(std::min(body.size(), body.find('>') + 1));
  body = body.substr(0, body.rfind("</body>"));
  std::string text;
  for (std::size_t i = 0; i < body.size();) {
    if (body[i] == '<') {
      const std::size_t close = body.find('>', i);
      // A '<' that never closes drops the rest of the body.
      i = close == std::string_view::npos ? body.size() : close + 1;
    } else {
      const std::size_t next = std::min(body.find('<', i), body.size());
      text += html::DecodeCharacterReferences(body.substr(i, next - i));
      i = next;
    }
  }
  return text;
}

std::string CheckSourceViewInvariants(const std::string& bodyHtml, const std::string& pageUrl,
                                      std::string_view servedCharset, std::uint8_t shownSets,
                                      std::uint8_t servedSets) {
  PageSnapshot page;
  page.bodyHtml = bodyHtml;
  page.locationUrl = pageUrl;
  const AnalysisRun run = AnalyzeInMemory(page, false);
  if (!run.failures.empty()) return "a work file failed: " + run.failures.front();
  if (!run.files.contains(std::string(workfile::kSourceView))) return "source.htm is missing";
  // The text every view must reproduce is the body made well-formed UTF-8. CheckSourceView fills
  // sourceLinks, which CheckViews then uses as the links expected of every other view.
  const std::string source = html::WellFormedUtf8(bodyHtml);
  std::vector<LinkRange> sourceLinks;
  if (std::string e = CheckSourceView(RecordOf(run.files.at(std::string(workfile::kSourceView))),
                                      source, run.lists, run.census, sourceLinks);
      !e.empty()) {
    return e;
  }
  return CheckViews(run, bodyHtml, source, servedCharset, sourceLinks, shownSets, servedSets);
}

}  // namespace velmora
