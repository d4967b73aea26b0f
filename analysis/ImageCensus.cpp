#include "analysis/ImageCensus.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "analysis/CssUrls.h"
#include "analysis/HtmlTags.h"
#include "analysis/HtmlText.h"
#include "analysis/ImageScanner.h"
#include "analysis/PictureMeta.h"
#include "analysis/Srcset.h"
#include "analysis/TextSearch.h"
#include "analysis/UrlHelpers.h"

namespace velmora {

namespace {

using text::npos;

constexpr std::array<std::string_view, 13> kKindNames{
    "img", "srcset",    "picture", "lazy", "background", "poster", "input",
    "svg", "generated", "frame",   "icon", "object",     "loaded"};
static_assert(kKindNames.size() == static_cast<std::size_t>(ImageKind::Loaded) + 1);

// Lazy-loading attributes that hold one image URL, whatever it looks like. Any other data-*
// attribute counts when its value is the URL of an image file; one whose name holds "srcset"
// is a srcset.
constexpr std::array<std::string_view, 22> kLazyUrlAttributes{
    "data-src",        "data-lazy-src", "data-lazy",      "data-original",   "data-url",
    "data-echo",       "data-img",      "data-image",     "data-hi-res-src", "data-hires",
    "data-full-src",   "data-fullsrc",  "data-large-src", "data-src-retina", "data-retina",
    "data-zoom-image", "data-full",     "data-orig-file", "data-large-file", "data-large_image",
    "data-ll-src",     "data-lazyload"};

// Lazy-loading attributes of backgrounds, on any element: a URL or a CSS url().
constexpr std::array<std::string_view, 4> kLazyBackgroundAttributes{
    "data-bg", "data-background", "data-background-image", "data-bg-src"};

// The attributes the census reads, besides the data-* ones.
constexpr std::array<std::string_view, 11> kCensusAttributes{"src",  "srcset",     "poster", "type",
                                                             "href", "xlink:href", "style",  "rel",
                                                             "data", "alt",        "title"};

// The link relations that name a picture of the page's own: "icon" (also in "shortcut icon") and
// the icons that phones and pinned tabs use.
constexpr std::array<std::string_view, 4> kIconRelations{
    "icon", "apple-touch-icon", "apple-touch-icon-precomposed", "mask-icon"};

// What a script leaves in a lazy loader's attribute when it has no address to give.
constexpr std::array<std::string_view, 5> kScriptEmptyValues{"null", "undefined", "false", "true",
                                                             "none"};

// A data: URL this short is a spacer or a blur, not a picture.
constexpr std::size_t kShortestInlinePicture = 256;

// What the page says of the picture an element shows: its alt text, its title and the caption
// of its figure, each as one line.
void TakeWords(const ImageElement& element, CensusImage& image) {
  if (const std::string* alt = element.Attribute("alt")) {
    image.alt = OneLineText(*alt, kMostPageWords);
  }
  if (const std::string* title = element.Attribute("title")) {
    image.title = OneLineText(*title, kMostPageWords);
  }
  image.caption = OneLineText(element.caption, kMostPageWords);
}

bool IsOneOf(std::string_view name, auto const& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsDataUrl(std::string_view url) {
  return text::StartsWithNoCase(url, "data:");
}

// A lazy loader's attribute value that holds no address: blanks only; JSON, an array or markup
// (no address starts with "{", "[" or "<"); a template the page never filled ("{{src}}",
// "${src}"); a fragment ("#", the page itself); or a script's empty value ("null", "undefined").
bool HoldsNoAddress(std::string_view value) {
  value = text::TrimAsciiBlanks(value);
  if (value.empty()) return true;
  const char first = value.front();
  if (first == '{' || first == '[' || first == '<' || first == '#') return true;
  if (value.find("{{") != npos || value.find("}}") != npos || value.find("${") != npos) {
    return true;
  }
  return std::any_of(kScriptEmptyValues.begin(), kScriptEmptyValues.end(),
                     [&](std::string_view w) { return text::EqualNoCase(value, w); });
}

// A rel attribute (a list of tokens in any letter case) that names the page's icon.
bool IsIconRelation(const std::string* rel) {
  return rel != nullptr && std::any_of(kIconRelations.begin(), kIconRelations.end(),
                                       [&](std::string_view r) { return HasRelation(*rel, r); });
}

// An <object> or <embed> that shows a picture: its type attribute says an image type, or, without
// one, its address names an image file.
bool EmbedsPicture(const std::string* reference, const std::string* type) {
  if (reference == nullptr) return false;
  if (type != nullptr && !text::TrimAsciiBlanks(*type).empty()) {
    return text::StartsWithNoCase(text::TrimAsciiBlanks(*type), "image/");
  }
  return NamesImageFile(text::TrimAsciiBlanks(*reference));
}

// An address an <img> may show, resolved, with its size in a srcset.
struct Candidate {
  std::string url;
  SrcsetCandidate size;
};

// The largest candidate: by width when one has a width, else by density; the first of equals.
const Candidate* Largest(const std::vector<Candidate>& candidates) {
  if (candidates.empty()) return nullptr;
  const Candidate* best = &candidates.front();
  for (const Candidate& c : candidates) {
    if (c.size.width > 0 || best->size.width > 0) {
      if (c.size.width > best->size.width) best = &c;
    } else if (c.size.density > best->size.density) {
      best = &c;
    }
  }
  return best;
}

}  // namespace

bool HasRelation(std::string_view rel, std::string_view name) noexcept {
  while (!rel.empty()) {
    const std::size_t start = std::min(rel.size(), rel.find_first_not_of(" \t\n\r\f"));
    rel.remove_prefix(start);
    const std::string_view token = rel.substr(0, rel.find_first_of(" \t\n\r\f"));
    rel.remove_prefix(token.size());
    if (token.empty()) break;
    if (text::EqualNoCase(token, name)) return true;
  }
  return false;
}

std::string ImageFileName(std::string_view url) {
  if (IsDataUrl(url)) return {};
  url = url.substr(0, std::min(url.find('?'), url.find('#')));
  const std::size_t slash = url.rfind('/');
  const std::string_view name = slash == npos ? url : url.substr(slash + 1);
  return name.find('.') == npos ? std::string() : std::string(name);
}

std::string_view KindName(ImageKind kind) noexcept {
  // A value outside the enumeration (a cast from a number) reads as a picture only loaded.
  const auto index = static_cast<std::size_t>(kind);
  return index < kKindNames.size() ? kKindNames[index] : KindName(ImageKind::Loaded);
}

const std::string* ImageElement::Attribute(std::string_view name) const noexcept {
  for (const auto& [key, value] : attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<std::string> ImageCensusBuilder::Resolve(std::string_view reference) const {
  std::optional<std::string> url = resolver_.Resolve(reference, false);
  if (url && !IsLinkableUrl(*url)) url.reset();
  return url;
}

void ImageCensusBuilder::Add(CensusImage image) {
  if (image.url.empty()) return;
  const auto index = static_cast<std::uint32_t>(images_.size());
  const std::size_t hash = FlatIndexSet::Hash(image.url);
  images_.push_back(std::move(image));
  const auto urlAt = [this](std::uint32_t i) { return std::string_view(images_[i].url); };
  if (urls_.Insert(index, hash, urlAt) != index) images_.pop_back();
}

void ImageCensusBuilder::SetCaption(std::size_t first, std::string_view caption) {
  const std::string words = OneLineText(caption, kMostPageWords);
  if (words.empty()) return;
  for (std::size_t i = first; i < images_.size(); ++i) {
    if (images_[i].caption.empty()) images_[i].caption = words;
  }
}

void ImageCensusBuilder::Add(const ImageElement& element) {
  const std::string& tag = element.tag;
  if (tag == "img") {
    AddPicture(element);
  } else if (tag == "video") {
    AddSingle(element.Attribute("poster"), ImageKind::Poster, element);
  } else if (tag == "input") {
    const std::string* type = element.Attribute("type");
    if (type != nullptr && g_ascii_strcasecmp(type->c_str(), "image") == 0) {
      AddSingle(element.Attribute("src"), ImageKind::Input, element);
    }
  } else if (tag == "image") {
    const std::string* href = element.Attribute("href");
    AddSingle(href ? href : element.Attribute("xlink:href"), ImageKind::Svg, element);
  } else if (tag == "link") {
    if (IsIconRelation(element.Attribute("rel"))) {
      AddSingle(element.Attribute("href"), ImageKind::Icon, element);
    }
  } else if (tag == "object" || tag == "embed") {
    const std::string* reference = element.Attribute(tag == "object" ? "data" : "src");
    if (EmbedsPicture(reference, element.Attribute("type"))) {
      AddSingle(reference, ImageKind::Object, element);
    }
  }
  AddBackgrounds(element);
}

// An <img>: the picture it shows at its full size, and the other URLs that name it.
void ImageCensusBuilder::AddPicture(const ImageElement& element) {
  // A candidate that holds no address (a template, JSON) is no picture, lazy or not; <source>
  // elements bring their lazy loader's data-srcset here too.
  const auto addSrcset = [&](std::string_view srcset, std::vector<Candidate>& into) {
    for (SrcsetCandidate& c : ParseSrcset(srcset)) {
      if (HoldsNoAddress(c.url)) continue;
      if (std::optional<std::string> url = Resolve(c.url)) into.push_back({std::move(*url), c});
    }
  };

  // What the lazy loader will put in place.
  std::vector<Candidate> lazy;
  for (const auto& [name, value] : element.attributes) {
    if (!name.starts_with("data-")) continue;
    if (name.find("srcset") != npos) {
      addSrcset(value, lazy);
    } else if (HoldsNoAddress(value)) {
      continue;  // the element's own src stays its address
    } else if (IsOneOf(name, kLazyUrlAttributes) || NamesImageFile(value)) {
      if (value.find_first_of(" \t\n\r\f") != npos && !IsOneOf(name, kLazyUrlAttributes)) continue;
      std::optional<std::string> url = Resolve(value);
      if (url && !IsDataUrl(*url)) lazy.push_back({std::move(*url), {}});
    }
  }
  // What the element and its <picture> offer the engine.
  std::vector<Candidate> offered;
  if (const std::string* srcset = element.Attribute("srcset")) addSrcset(*srcset, offered);
  const std::size_t ownSrcset = offered.size();
  for (const std::string& source : element.pictureSources) addSrcset(source, offered);
  std::optional<std::string> src;
  if (const std::string* value = element.Attribute("src")) src = Resolve(*value);

  const bool loaded = element.naturalWidth > 0 || element.naturalHeight > 0;
  const auto isPlaceholder = [&](const std::string& url) {
    if (url == element.currentUrl && loaded) {
      return element.naturalWidth <= 1 && element.naturalHeight <= 1;
    }
    return IsDataUrl(url) && url.size() < kShortestInlinePicture;
  };

  CensusImage image;
  const Candidate* best = nullptr;
  if (!lazy.empty()) {
    best = Largest(lazy);
    image.kind = ImageKind::Lazy;
  } else if (!offered.empty()) {
    best = Largest(offered);
    image.kind = offered.size() > ownSrcset ? ImageKind::Picture : ImageKind::Srcset;
  }
  if (best != nullptr) {
    image.url = best->url;
    image.width = best->size.width;
  } else if (!element.currentUrl.empty() && !isPlaceholder(element.currentUrl)) {
    image.url = element.currentUrl;
  } else if (src && !isPlaceholder(*src)) {
    image.url = *src;
  } else {
    return;  // a spacer, or nothing at all
  }
  if (image.url == element.currentUrl && loaded) {
    image.width = element.naturalWidth;
    image.height = element.naturalHeight;
  }
  image.name = ImageFileName(image.url);
  TakeWords(element, image);

  // The other names of the picture. A lazy element's src and current image are its placeholder
  // unless the loader has put one of its own URLs there.
  const auto also = [&](const std::string& url) {
    if (url.empty() || url == image.url || isPlaceholder(url)) return;
    if (std::find(image.alsoAt.begin(), image.alsoAt.end(), url) != image.alsoAt.end()) return;
    image.alsoAt.push_back(url);
  };
  const auto isLazyUrl = [&](const std::string& url) {
    return std::any_of(lazy.begin(), lazy.end(), [&](const Candidate& c) { return c.url == url; });
  };
  for (const Candidate& c : lazy) also(c.url);
  for (const Candidate& c : offered) {
    if (lazy.empty() || isLazyUrl(c.url)) also(c.url);
  }
  if (src && (lazy.empty() || isLazyUrl(*src))) also(*src);
  if (lazy.empty() || isLazyUrl(element.currentUrl)) also(element.currentUrl);
  // What the element shows until its loader runs.
  if (!lazy.empty()) {
    const std::string* shownBefore[] = {src ? &*src : nullptr, &element.currentUrl};
    for (const std::string* shown : shownBefore) {
      if (!shown || shown->empty() || isLazyUrl(*shown) || *shown == image.url) continue;
      if (std::find(image.placeholders.begin(), image.placeholders.end(), *shown) ==
          image.placeholders.end()) {
        image.placeholders.push_back(*shown);
      }
    }
  }
  Add(std::move(image));
}

void ImageCensusBuilder::AddSingle(const std::string* reference, ImageKind kind,
                                   const ImageElement& element) {
  std::optional<std::string> url;
  if (!element.currentUrl.empty()) {
    url = element.currentUrl;
  } else if (reference != nullptr) {
    url = Resolve(*reference);
  }
  if (url && IsLinkableUrl(*url)) AddAt(std::move(*url), kind, &element);
}

void ImageCensusBuilder::AddAt(std::string url, ImageKind kind, const ImageElement* element) {
  if (IsDataUrl(url) && url.size() < kShortestInlinePicture) return;
  CensusImage image;
  if (element != nullptr) TakeWords(*element, image);
  image.name = ImageFileName(url);
  image.url = std::move(url);
  image.kind = kind;
  Add(std::move(image));
}

// The element's backgrounds: computed by the engine, written in its style attribute, or waiting
// in a lazy loader's attribute.
void ImageCensusBuilder::AddBackgrounds(const ImageElement& element) {
  const auto add = [&](const std::string& reference, ImageKind kind) {
    if (std::optional<std::string> url = Resolve(reference)) AddAt(std::move(*url), kind);
  };
  for (const std::string& url : CssUrls(element.computedBackground)) {
    add(url, ImageKind::Background);
  }
  if (const std::string* style = element.Attribute("style")) {
    for (const std::string& url : StyleBackgroundUrls(*style)) add(url, ImageKind::Background);
  }
  for (std::string_view name : kLazyBackgroundAttributes) {
    const std::string* value = element.Attribute(name);
    if (value == nullptr) continue;
    std::vector<std::string> urls = CssUrls(*value);
    if (urls.empty()) urls.push_back(*value);
    for (const std::string& url : urls) {
      if (!HoldsNoAddress(url)) add(url, ImageKind::Lazy);
    }
  }
}

std::vector<CensusImage> CensusFromMarkup(std::string_view markup,
                                          const ReferenceResolver& resolver) {
  ImageCensusBuilder census(resolver);
  std::vector<std::string> pictureSources;
  bool inPicture = false;
  int svgDepth = 0;
  ImageElement element;
  // The figures the markup is in, innermost last: the first entry each holds, its caption.
  struct Figure {
    std::size_t first;
    std::string caption;
    bool captioned = false;
  };
  std::vector<Figure> figures;
  int captionDepth = 0;  // inside a figure's <figcaption>
  const auto endFigure = [&] {
    census.SetCaption(figures.back().first,
                      html::DecodeCharacterReferences(figures.back().caption));
    figures.pop_back();
  };
  const auto visit = [&](const html::Tag& tag) {
    const std::string_view name = tag.Name();
    if (name == "figure" && !tag.IsSelfClosing()) {
      if (!tag.IsEnd()) {
        figures.push_back({census.Count(), {}});
      } else if (!figures.empty()) {
        endFigure();
      }
      captionDepth = 0;
      return;
    }
    if (name == "figcaption" && !figures.empty() && !figures.back().captioned) {
      if (!tag.IsEnd()) {
        ++captionDepth;
      } else if (captionDepth > 0 && --captionDepth == 0) {
        figures.back().captioned = true;
      }
      return;
    }
    if (name == "picture") {
      inPicture = !tag.IsEnd();
      pictureSources.clear();
      return;
    }
    if (name == "svg" && !tag.IsSelfClosing()) {
      svgDepth = tag.IsEnd() ? std::max(0, svgDepth - 1) : svgDepth + 1;
      return;
    }
    if (tag.IsEnd()) return;
    if (name == "source") {
      if (!inPicture) return;
      std::optional<std::string> srcset = tag.Value("srcset");
      if (!srcset) srcset = tag.Value("data-srcset");
      if (srcset) pictureSources.push_back(std::move(*srcset));
      return;
    }
    // Outside SVG an <image> is read as an <img>, as the HTML parser reads it.
    const bool picture = name == "img" || (name == "image" && svgDepth == 0);
    const bool single = name == "video" || name == "input" || name == "image" || name == "link" ||
                        name == "object" || name == "embed";
    if (!picture && !single && !tag.Has("style") &&
        std::none_of(kLazyBackgroundAttributes.begin(), kLazyBackgroundAttributes.end(),
                     [&](std::string_view a) { return tag.Has(a); })) {
      return;
    }
    element.tag = picture ? "img" : std::string(name);
    element.attributes.clear();
    for (const html::RawAttribute& a : tag.Attributes()) {
      std::string key(a.name);
      for (char& c : key) c = text::AsciiLower(c);
      if (!IsOneOf(key, kCensusAttributes) && !key.starts_with("data-")) continue;
      if (element.Attribute(key) != nullptr) continue;  // the first of a name wins
      element.attributes.emplace_back(std::move(key), html::DecodeCharacterReferences(a.value));
    }
    element.pictureSources.clear();
    if (picture && inPicture) element.pictureSources = pictureSources;
    census.Add(element);
  };
  // Only a caption's text is wanted: markup without one is read as tags alone.
  if (text::ContainsNoCase(markup, "<figcaption")) {
    html::ForEachTagAndText(markup, visit, [&](std::string_view text) {
      // Enough to make the kept words of, however long the caption.
      if (captionDepth > 0 && figures.back().caption.size() < 4 * kMostPageWords) {
        figures.back().caption.append(text.substr(0, 4 * kMostPageWords)).push_back(' ');
      }
    });
  } else {
    html::ForEachTag(markup, visit);
  }
  // A figure the markup leaves open ends with it, as in a browser.
  while (!figures.empty()) endFigure();
  return census.Take();
}

std::vector<CensusImage> TakeCensus(const std::vector<ImageElement>& liveElements,
                                    std::string_view markup, const ReferenceResolver& resolver) {
  std::vector<CensusImage> fromMarkup = CensusFromMarkup(markup, resolver);
  if (liveElements.empty()) return fromMarkup;
  ImageCensusBuilder census(resolver);
  for (const ImageElement& element : liveElements) census.Add(element);
  for (CensusImage& image : fromMarkup) census.Add(std::move(image));
  return census.Take();
}

std::vector<const CensusImage*> ImagesBeyond(const std::vector<std::string>& shownUrls,
                                             const std::vector<CensusImage>& census) {
  StringViewSet shown;
  shown.Reserve(shownUrls.size());
  for (const std::string& url : shownUrls) shown.Insert(url);
  // The image pair resolves plain relative references with the host rewrite; the census
  // resolves them as the browser does. Either form of a URL counts as shown.
  const ReferenceResolver absolute("");
  const auto isShown = [&](const std::string& url) {
    if (shown.Contains(url)) return true;
    if (!text::ContainsNoCase(url, kRelativeHostRewrite.from)) return false;
    const std::optional<std::string> rewritten = absolute.Resolve(url, true);
    return rewritten && shown.Contains(*rewritten);
  };
  std::vector<const CensusImage*> beyond;
  for (const CensusImage& image : census) {
    if (isShown(image.url) || std::any_of(image.alsoAt.begin(), image.alsoAt.end(), isShown)) {
      continue;
    }
    beyond.push_back(&image);
  }
  return beyond;
}

}  // namespace velmora
