// The checker of the page analysis, shared by the fuzz target and the tests: one page analysed
// twice into fresh stores in memory, then every work file and list checked against what the
// analysis promises, and once more with the pictures an engine could have loaded.
#include "fuzz/AnalysisInvariants.h"

#include <glib.h>

#include <array>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/GalleryPage.h"
#include "analysis/HtmlText.h"
#include "analysis/LoadedPictures.h"
#include "analysis/PictureMeta.h"
#include "analysis/UrlHelpers.h"
#include "analysis/WorkFiles.h"
#include "fuzz/InvariantSupport.h"

namespace velmora {

namespace {

using namespace invariants;

// A size as a caption gives it ("812 B", "1.5 KB", "34 KB") names `bytes`: a number below 1024
// in the largest unit it fits, one decimal below 10 units, off by no more than its rounding.
bool NamesByteSize(std::string_view text, std::uint64_t bytes) {
  static constexpr std::array<std::string_view, 7> kUnits{"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  const std::string number(text.substr(0, blank));
  const std::string_view unitName = text.substr(blank + 1);
  std::size_t unit = 0;
  while (unit < kUnits.size() && kUnits[unit] != unitName) ++unit;
  if (unit == kUnits.size() || number.empty()) return false;
  const std::size_t dot = number.find('.');
  if (dot != std::string::npos && (dot + 2 != number.size() || unit == 0)) return false;
  for (const char c : number) {
    if (c != '.' && !g_ascii_isdigit(c)) return false;
  }
  const long double value = g_ascii_strtod(number.c_str(), nullptr);
  if (dot != std::string::npos ? value >= 10 : (unit > 0 && value < 10)) return false;
  if (value >= 1024 && unit + 1 < kUnits.size()) return false;
  long double scale = 1;
  for (std::size_t i = 0; i < unit; ++i) scale *= 1024;
  const long double off = static_cast<long double>(bytes) / scale - value;
  return off <= (dot != std::string::npos ? 0.05L : 0.5L) + 1e-9L &&
         -off <= (dot != std::string::npos ? 0.05L : 0.5L) + 1e-9L;
}

// The parenthesis of a census picture's caption: its kind, then what is known of it, each once
// and in this order: the short name of its type, its pixel size, its size in bytes.
std::string CheckCaptionDetails(std::string_view details, const CensusImage& image) {
  if (!details.starts_with(" (") || !details.ends_with(")")) return "has no parenthesis";
  details = details.substr(2, details.size() - 3);
  std::vector<std::string_view> parts;
  for (std::size_t comma; (comma = details.find(", ")) != std::string_view::npos;) {
    parts.push_back(details.substr(0, comma));
    details.remove_prefix(comma + 2);
  }
  parts.push_back(details);
  std::size_t i = 0;
  const auto next = [&]() { return i < parts.size() ? parts[i++] : std::string_view("(none)"); };
  if (next() != KindName(image.kind)) return "does not start with its kind";
  if (const std::string type = ShortTypeName(image.type); !type.empty() && next() != type) {
    return "does not name its type " + Quoted(image.type);
  }
  const std::string pixels =
      image.width > 0 && image.height > 0
          ? std::to_string(image.width) + " \u00D7 " + std::to_string(image.height)
          : (image.width > 0 ? std::to_string(image.width) + " px wide" : "");
  if (!pixels.empty() && next() != pixels) return "does not give its pixel size " + pixels;
  if (image.bytes > 0 && !NamesByteSize(next(), image.bytes)) {
    return "does not give its " + std::to_string(image.bytes) + " bytes";
  }
  if (i != parts.size()) return "says more than it knows";
  return {};
}

// How a message names a gallery entry; made only when there is a problem to report.
struct EntryName {
  std::string_view kind;  // "entry" or "census entry"
  std::size_t n;
  std::string_view url;

  std::string operator+(std::string_view problem) const {
    return "imagepage.html " + std::string(kind) + " " + std::to_string(n) + " (" + Quoted(url) +
           ")" + std::string(problem);
  }
};

// One gallery entry at `p`: a link and image of `linked` (when it may be linked), then a caption
// that is escaped and reads `caption`; for a census picture (`image` set), up to its last " ("
// (of an inline picture, the start of it), then what CheckCaptionDetails asks. Returns the
// position after the entry, or a problem.
std::variant<std::size_t, std::string> CheckGalleryEntry(std::string_view record, std::size_t p,
                                                         const EntryName& entryName,
                                                         const std::string& linked,
                                                         const std::string& caption,
                                                         const CensusImage* image) {
  const bool captionPrefix = image != nullptr;
  constexpr std::string_view kFile = "imagepage.html";
  constexpr std::string_view kOpen = "<a href='";
  constexpr std::string_view kImage = "><img src='";
  constexpr std::string_view kClose = "></a><BR>";
  constexpr std::string_view kEnd = "<BR><BR><BR>";
  if (record.substr(p).starts_with(kOpen)) {
    const std::optional<ParsedAttribute> href = QuotedValueAt(record, p + kOpen.size());
    if (!href || !record.substr(href->end).starts_with(kImage)) {
      return entryName + " has a malformed link";
    }
    const std::optional<ParsedAttribute> src = QuotedValueAt(record, href->end + kImage.size());
    if (!src || !record.substr(src->end).starts_with(kClose)) {
      return entryName + " has a malformed image";
    }
    for (const std::string* raw : {&href->raw, &src->raw}) {
      if (std::string e = CheckAttributeText(kFile, *raw); !e.empty()) return e;
      const std::string url = html::DecodeCharacterReferences(*raw);
      if (std::string e = CheckLinkTarget(kFile, url); !e.empty()) return e;
      if (url != linked) {
        return entryName + " links or shows " + Quoted(url) + " instead of " + Quoted(linked);
      }
    }
    p = src->end + kClose.size();
  } else if (IsLinkableUrl(linked)) {
    return entryName + " is a linkable URL shown without its image";
  }
  const std::size_t end = record.find(kEnd, p);
  if (end == std::string_view::npos) return entryName + " does not end with three <BR>";
  const std::string_view shown = record.substr(p, end - p);
  if (shown.find_first_of("<>\"'") != std::string_view::npos) {
    return entryName + " has a caption that is not escaped: " + Quoted(shown);
  }
  std::string decoded = html::DecodeCharacterReferences(shown);
  if (captionPrefix) {
    const std::size_t open = decoded.rfind(" (");
    if (open == std::string::npos) return entryName + " has no parenthesis in its caption";
    if (std::string e = CheckCaptionDetails(std::string_view(decoded).substr(open), *image);
        !e.empty()) {
      return entryName + " has a caption that " + e + ": " + Quoted(shown);
    }
    decoded.resize(open);
  }
  const bool same = captionPrefix && StartsWithNoCase(caption, "data:")
                        ? caption.starts_with(decoded.substr(0, decoded.rfind("\u2026")))
                        : decoded == caption;
  if (!same) return entryName + " is captioned " + Quoted(shown);
  return end + kEnd.size();
}

std::string CheckGallery(std::string_view record, const ListPairs& lists,
                         const std::vector<CensusImage>& census) {
  const std::vector<std::string>& urls = lists.Links[kShownImagesPair];
  std::size_t p = 0;
  for (std::size_t n = 0; n < urls.size(); ++n) {
    const std::string& stored = urls[n];
    const EntryName entryName{"entry", n, stored};
    const std::string linked = HasScheme(stored) ? stored : "http://" + stored;
    auto next = CheckGalleryEntry(record, p, entryName, linked, stored, nullptr);
    if (std::holds_alternative<std::string>(next)) return std::get<std::string>(next);
    p = std::get<std::size_t>(next);
  }
  // The census's pictures that pair 1 does not show, under their heading, each once.
  // Pair 1 gives plain relative references the host rewrite: a census URL counts as shown in
  // either form.
  std::unordered_set<std::string_view> shown(urls.begin(), urls.end());
  const ReferenceResolver absolute("");
  const auto isShown = [&](const std::string& url) {
    return shown.contains(url) || shown.contains(absolute.Resolve(url, true).value_or(url));
  };
  std::vector<const CensusImage*> further;
  for (const CensusImage& image : census) {
    bool inPair = isShown(image.url);
    for (const std::string& url : image.alsoAt) inPair = inPair || isShown(url);
    if (!inPair) further.push_back(&image);
  }
  if (p == record.size()) {
    if (!further.empty()) return "imagepage.html leaves out the census's further pictures";
    return {};
  }
  if (!record.substr(p).starts_with(kFurtherImagesHeading)) {
    return "imagepage.html holds more than its " + std::to_string(urls.size()) +
           " entries: " + Quoted(record.substr(p, 60));
  }
  p += kFurtherImagesHeading.size();
  std::unordered_set<std::string_view> furtherUrls;
  for (const CensusImage* image : further) {
    if (shown.contains(image->url) || !furtherUrls.insert(image->url).second) {
      return "imagepage.html shows " + Quoted(image->url) + " twice";
    }
  }
  std::size_t n = 0;
  for (const CensusImage* image : further) {
    const EntryName entryName{"census entry", n++, image->url};
    auto next = CheckGalleryEntry(record, p, entryName, image->url, image->url, image);
    if (std::holds_alternative<std::string>(next)) return std::get<std::string>(next);
    p = std::get<std::size_t>(next);
  }
  if (p != record.size()) {
    return "imagepage.html holds more than its entries: " + Quoted(record.substr(p, 60));
  }
  return {};
}

// Every census picture once, by an absolute URL the gallery may show.
std::string CheckCensus(const std::vector<CensusImage>& census) {
  std::unordered_set<std::string_view> urls;
  for (const CensusImage& image : census) {
    if (!IsLinkableUrl(image.url)) return "the census holds a URL that may not be linked";
    if (!urls.insert(image.url).second) return "the census holds " + Quoted(image.url) + " twice";
    for (const std::string& url : image.alsoAt) {
      if (url == image.url) return "a census picture names its own URL among its others";
    }
    for (const std::string* words : {&image.alt, &image.title, &image.caption}) {
      if (words->size() > kMostPageWords || OneLineText(*words) != *words) {
        return "a census picture's words are not one short line: " + Quoted(*words);
      }
    }
  }
  return {};
}

// The page's licence: none, or an address the pages may link to.
std::string CheckLicence(const std::string& licence) {
  if (licence.empty()) return {};
  if (!IsLinkableUrl(licence) || licence.starts_with("data:")) {
    return "the page's licence is no address to link to: " + Quoted(licence);
  }
  return {};
}

std::string CheckLists(const ListPairs& lists) {
  for (const int pair : {kLinkedImagesPair, kShownImagesPair}) {
    const std::string which = "pair " + std::to_string(pair);
    if (lists.Links[pair].size() != lists.frmList[pair].size()) {
      return which + " has " + std::to_string(lists.Links[pair].size()) + " URLs but " +
             std::to_string(lists.frmList[pair].size()) + " names";
    }
    std::unordered_set<std::string_view> names;
    for (const std::string& name : lists.frmList[pair]) {
      if (!names.insert(name).second) return which + " records the name " + Quoted(name) + " twice";
    }
    for (const std::string& url : lists.Links[pair]) {
      if (!HasScheme(url)) return which + " records a URL without a scheme: " + Quoted(url);
    }
  }
  return {};
}

// `linkedCensus`: the census whose names the source view may link (the page's elements').
// `sourceLinks`: where source.htm's links stand in the page text.
std::string CheckFiles(const AnalysisRun& run, const std::string& source,
                       const std::vector<CensusImage>& linkedCensus,
                       std::vector<LinkRange>& sourceLinks) {
  if (!run.failures.empty()) return "a work file failed: " + run.failures.front();
  if (run.sourceView != workfile::kSourceView || run.gallery != workfile::kGallery) {
    return "the result names " + run.sourceView.string() + " and " + run.gallery.string() +
           " instead of the work files in the folder";
  }
  for (const std::string_view name : workfile::kCreationOrder) {
    if (!run.files.contains(std::string(name))) {
      return "the work file " + std::string(name) + " is missing after the analysis";
    }
  }
  if (run.files.size() != workfile::kCreationOrder.size()) {
    for (const auto& [name, content] : run.files) {
      bool known = false;
      for (const std::string_view work : workfile::kCreationOrder) known = known || name == work;
      if (!known) return "the folder holds a file the analysis left behind: " + Quoted(name);
    }
  }
  for (const auto& [name, content] : run.files) {
    if (!std::string_view(content).ends_with(kCrLf)) return name + " does not end with CR LF";
    if (!g_utf8_validate(content.data(), static_cast<gssize>(content.size()), nullptr)) {
      return name + " is not valid UTF-8 (or holds a NUL byte)";
    }
    if (ContainsNoCase(content, "<script")) return name + " holds \"<script\"";
  }
  for (const std::string_view name : workfile::kResetOrder) {
    if (run.files.at(std::string(name)) != kCrLf) {
      return std::string(name) +
             " is not emptied after the analysis: " + Quoted(run.files.at(std::string(name)));
    }
  }
  const auto record = [&](std::string_view name) {
    return RecordOf(run.files.at(std::string(name)));
  };
  if (std::string e = CheckSourceView(record(workfile::kSourceView), source, run.lists,
                                      linkedCensus, sourceLinks);
      !e.empty()) {
    return e;
  }
  if (std::string e = CheckCensus(run.census); !e.empty()) return e;
  if (std::string e = CheckLicence(run.analysis->licence); !e.empty()) return e;
  return CheckGallery(record(workfile::kGallery), run.lists, run.census);
}

std::string CompareRuns(const AnalysisRun& a, const AnalysisRun& b) {
  for (const int pair : {kLinkedImagesPair, kShownImagesPair}) {
    if (a.lists.Links[pair] != b.lists.Links[pair] ||
        a.lists.frmList[pair] != b.lists.frmList[pair]) {
      return "two runs on the same page record different lists in pair " + std::to_string(pair);
    }
  }
  if (a.files.size() != b.files.size()) return "two runs on the same page leave different files";
  for (const auto& [name, content] : a.files) {
    const auto other = b.files.find(name);
    if (other == b.files.end() || other->second != content) {
      return "two runs on the same page write different " + name;
    }
  }
  return {};
}

// What the engine could have loaded for the page, made from a first analysis: the census's
// pictures (by their own URL, after a redirect, at another size, twice), pair 1's images, the
// linked images as pictures of every kind only the engine names, and an inline picture. Types
// and sizes come from a hash of the URL, so the captions meet odd types and every unit.
std::vector<LoadedPicture> PicturesTheEngineCouldLoad(const AnalysisRun& run) {
  static constexpr std::array<std::string_view, 8> kTypes{
      "image/png",     "IMAGE/JPEG; q=1",          "",
      "image/svg+xml", "application/octet-stream", "image/x-\xC3",
      "image/heic",    "image/vnd.microsoft.icon"};
  static constexpr std::array<ImageKind, 6> kOnlyTheEngine{
      ImageKind::Frame,  ImageKind::Generated,  ImageKind::Icon,
      ImageKind::Object, ImageKind::Background, ImageKind::Loaded};
  std::vector<LoadedPicture> loaded;
  const auto add = [&](const std::string& url, const std::string& requestUrl, ImageKind kind) {
    const std::size_t hash = std::hash<std::string>{}(url);
    LoadedPicture picture;
    picture.url = url;
    picture.requestUrl = requestUrl;
    picture.mimeType = kTypes[hash % kTypes.size()];
    picture.bytes = (hash >> 8) >> ((hash >> 3) % 64);
    picture.width = static_cast<int>((hash >> 16) % 3000);
    picture.height = static_cast<int>((hash >> 32) % 2000);
    if (kind == ImageKind::Frame) picture.frame = "http://frame.example/f.html";
    picture.kind = kind;
    loaded.push_back(std::move(picture));
  };
  for (std::size_t i = 0; i < run.census.size(); ++i) {
    const CensusImage& image = run.census[i];
    if (i % 4 == 1) {
      add(image.url + (image.url.find('?') == std::string::npos ? "?moved" : "&moved"), image.url,
          ImageKind::Img);
    } else if (i % 4 == 2) {
      if (!image.alsoAt.empty()) add(image.alsoAt.back(), "", ImageKind::Img);
    } else {
      add(image.url, "", ImageKind::Img);
      if (i % 4 == 3) add(image.url, "", ImageKind::Loaded);
    }
  }
  for (const std::string& url : run.lists.Links[kShownImagesPair]) add(url, "", ImageKind::Img);
  const std::vector<std::string>& linked = run.lists.Links[kLinkedImagesPair];
  for (std::size_t i = 0; i < linked.size(); ++i) {
    add(linked[i], "", kOnlyTheEngine[i % kOnlyTheEngine.size()]);
  }
  add("data:image/png;base64," + std::string(300, 'A'), "", ImageKind::Loaded);
  return loaded;
}

// A view without the program's links: every "<a href='...'>" and "</a>" taken out (the page's own
// "<" is always escaped in a view).
std::string WithoutLinks(std::string_view view) {
  std::string text;
  text.reserve(view.size());
  std::size_t i = 0;
  while (i < view.size()) {
    const std::size_t lt = std::min(view.find('<', i), view.size());
    text.append(view.substr(i, lt - i));
    i = lt;
    if (view.substr(i).starts_with("<a href='")) {
      const std::size_t end = view.find("'>", i + 9);
      i = end == std::string_view::npos ? view.size() : end + 2;
    } else if (view.substr(i).starts_with("</a>")) {
      i += 4;
    } else if (i < view.size()) {
      text += view[i++];
    }
  }
  return text;
}

// The analysis of the same page with what the engine loaded (`withLoaded`) against the one
// without (`plain`): the lists, the text of the source view (its links may name more pictures)
// and pair 1's part of the gallery are the same; the census keeps its entries and names every
// picture the gallery may show.
std::string CheckLoadedPictures(const AnalysisRun& plain, const AnalysisRun& withLoaded,
                                const std::vector<LoadedPicture>& loaded) {
  for (const int pair : {kLinkedImagesPair, kShownImagesPair}) {
    if (plain.lists.Links[pair] != withLoaded.lists.Links[pair] ||
        plain.lists.frmList[pair] != withLoaded.lists.frmList[pair]) {
      return "the engine's pictures change the lists of pair " + std::to_string(pair);
    }
  }
  const std::string sourceView(workfile::kSourceView);
  if (WithoutLinks(plain.files.at(sourceView)) != WithoutLinks(withLoaded.files.at(sourceView))) {
    return "the engine's pictures change the text of source.htm";
  }
  const std::string& plainGallery = plain.files.at(std::string(workfile::kGallery));
  const std::string pairPart = plainGallery.substr(
      0, std::min(plainGallery.find(kFurtherImagesHeading), plainGallery.size() - kCrLf.size()));
  if (!withLoaded.files.at(std::string(workfile::kGallery)).starts_with(pairPart)) {
    return "the engine's pictures change pair 1's part of imagepage.html";
  }
  if (withLoaded.census.size() < plain.census.size()) return "the merge loses census pictures";
  for (std::size_t i = 0; i < plain.census.size(); ++i) {
    if (withLoaded.census[i].url != plain.census[i].url) {
      return "the merge changes the census picture " + Quoted(plain.census[i].url);
    }
  }
  std::unordered_set<std::string_view> named;
  for (const CensusImage& image : withLoaded.census) {
    named.insert(image.url);
    named.insert(image.alsoAt.begin(), image.alsoAt.end());
    // A lazy picture's placeholder is loaded, but no picture of the page.
    named.insert(image.placeholders.begin(), image.placeholders.end());
  }
  for (const LoadedPicture& picture : loaded) {
    if (StartsWithNoCase(picture.url, "data:") || !IsLinkableUrl(picture.url)) continue;
    if (!named.contains(picture.url)) {
      return "the census does not name the loaded picture " + Quoted(picture.url);
    }
  }
  return {};
}

}  // namespace

std::string CheckAnalysisInvariants(const std::string& bodyHtml, const std::string& pageUrl) {
  PageSnapshot page;
  page.bodyHtml = bodyHtml;
  page.locationUrl = pageUrl;

  // The first store is prepared as the browser prepares its folder at start; the second is
  // empty.
  const AnalysisRun first = AnalyzeInMemory(page, true);
  const AnalysisRun second = AnalyzeInMemory(page, false);

  // The text every view is made from: the page as valid UTF-8, each bad byte (and each NUL) one
  // U+FFFD, so it never loses bytes and changes nothing in a page that is valid already.
  const std::string source = html::WellFormedUtf8(bodyHtml);
  if (!g_utf8_validate(source.data(), static_cast<gssize>(source.size()), nullptr) ||
      source.size() < bodyHtml.size()) {
    return "the page text made well-formed is not valid UTF-8 or lost bytes";
  }
  if (source != bodyHtml &&
      g_utf8_validate(bodyHtml.data(), static_cast<gssize>(bodyHtml.size()), nullptr)) {
    return "the page text was changed although it was valid UTF-8";
  }
  if (std::string e = CheckLists(first.lists); !e.empty()) return e;
  std::vector<LinkRange> sourceLinks;
  if (std::string e = CheckFiles(first, source, first.census, sourceLinks); !e.empty()) return e;
  return CompareRuns(first, second);
}

std::string CheckLoadedPictureInvariants(const std::string& bodyHtml, const std::string& pageUrl) {
  PageSnapshot page;
  page.bodyHtml = bodyHtml;
  page.locationUrl = pageUrl;
  const AnalysisRun plain = AnalyzeInMemory(page, false);
  page.loadedPictures = PicturesTheEngineCouldLoad(plain);
  const AnalysisRun withLoaded = AnalyzeInMemory(page, false);
  std::vector<LinkRange> links;
  if (std::string e =
          CheckFiles(withLoaded, html::WellFormedUtf8(bodyHtml), withLoaded.census, links);
      !e.empty()) {
    return "with the engine's pictures: " + e;
  }
  return CheckLoadedPictures(plain, withLoaded, page.loadedPictures);
}

std::string CheckLatePictureInvariants(const std::string& bodyHtml, const std::string& pageUrl) {
  PageSnapshot page;
  page.bodyHtml = bodyHtml;
  page.locationUrl = pageUrl;
  const AnalysisRun plain = AnalyzeInMemory(page, false);
  const std::vector<LoadedPicture> all = PicturesTheEngineCouldLoad(plain);

  // The pictures arrive after the analysis, in two parts: each later version rewrites the gallery
  // alone (source.htm still links the first census's names) and keeps the same promises.
  const auto half = all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2);
  const SharedAnalysis partly =
      WithLatePictures(plain.analysis, std::vector<LoadedPicture>(all.begin(), half), plain.store);
  const AnalysisRun late =
      RunOf(WithLatePictures(partly, std::vector<LoadedPicture>(half, all.end()), plain.store),
            plain.store);
  if (late.analysis->loadedCount != all.size()) {
    return "the later version has not taken in every picture that arrived";
  }
  std::vector<LinkRange> lateLinks;
  if (std::string e = CheckFiles(late, html::WellFormedUtf8(bodyHtml), plain.census, lateLinks);
      !e.empty()) {
    return "with the pictures that arrived later: " + e;
  }
  if (std::string e = CheckLoadedPictures(plain, late, all); !e.empty()) {
    return "with the pictures that arrived later: " + e;
  }
  return {};
}

}  // namespace velmora
