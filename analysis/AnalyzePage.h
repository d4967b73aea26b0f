// The page analysis that runs each time the Browser pane finishes a page: it records the images
// the page shows (pair 1) and the image files it links to (pair 0), writes the work files, and
// names the two local pages that the "Source Code" and "Images" panes then load.
//
// Start here: AnalyzePage is the one call the browser window makes; velmora-analyze makes the
// same call for a saved page.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/ImageCensus.h"
#include "analysis/LoadedPictures.h"
#include "analysis/PictureEntries.h"
#include "analysis/WorkFiles.h"

namespace velmora {

class ReferenceResolver;

// The two list pairs of the analysis. Row i of Links[k] is an absolute URL, row i of frmList[k]
// its file name, the key that keeps a name from being recorded twice within a pair.
// Pair 0: image files the page links to. Pair 1: images the page shows through image tags.
struct ListPairs {
  std::array<std::vector<std::string>, 2> Links;
  std::array<std::vector<std::string>, 2> frmList;

  void Clear() {
    Links[0].clear();
    frmList[0].clear();
    Links[1].clear();
    frmList[1].clear();
  }
};

inline constexpr int kLinkedImagesPair = 0;
inline constexpr int kShownImagesPair = 1;

// What the browser knows of the page it shows.
struct PageSnapshot {
  std::string bodyHtml;     // the body element's outerHTML; empty when there is no HTML body
  std::string locationUrl;  // the URL of the page shown
  std::string baseUrl;      // the document's base URL; empty means the location URL
  // The picture elements of the live document, with what the engine knows of them; empty for a
  // saved page, whose census comes from its markup alone.
  std::vector<ImageElement> liveImages = {};
  // The live read's markup of what its picture elements cannot hold: the <noscript>s and
  // <template>s. With it, the census tokenises that markup and not the whole body; none for a
  // saved page (or a read whose census failed), whose census comes from all of its markup.
  std::optional<std::string> hiddenMarkup = std::nullopt;
  // The pictures the engine loaded for the page, in load order (the browser control's record);
  // empty for a saved page.
  std::vector<LoadedPicture> loadedPictures = {};
  // The address of the page's first rel="license" link as the live document gives it ("" when
  // it has none); nothing for a page read from markup, whose licence is found in bodyHtml.
  std::optional<std::string> licence = std::nullopt;
};

// A read of a page, shared by all who keep it (it can hold a large body).
using SharedSnapshot = std::shared_ptr<const PageSnapshot>;

// A work file that could not be written; the analysis went on without it.
struct WorkFileFailure {
  std::filesystem::path path;
  std::error_code error;
};

// One analysed page: everything the views, the Images tool and velmora-analyze know of it, made
// once by AnalyzePage and then only read (shared as SharedAnalysis). Pictures that arrive later
// make a new one (WithLatePictures); none is ever changed.
struct AnalysedPage {
  SharedSnapshot snapshot;  // never null
  std::string title;
  // The licence the page declares for its content (the absolute address of its first
  // rel="license" link); "" when it declares none.
  std::string licence{};
  // The two list pairs of the scanners.
  ListPairs lists;
  // The image census with the engine's pictures merged in (LoadedPictures.h).
  std::vector<CensusImage> census;
  // The pictures of the page that are links to an image file, found once in its markup.
  std::vector<ThumbnailLink> thumbnailLinks;
  // One entry per picture, in page order (OnePerPicture over the census and thumbnail links).
  std::vector<PictureEntry> entries;
  // How many of the engine's pictures the census has taken in, in load order.
  std::size_t loadedCount = 0;
  // The two files the "Source Code" and "Images" panes show, and what could not be written (the
  // analysis goes on without it; nothing is shown to the user for it).
  std::filesystem::path sourceView;
  std::filesystem::path gallery;
  std::vector<WorkFileFailure> failures;
  // A digest of the gallery text as last written, to tell when pictures that arrive change it.
  std::size_t galleryDigest = 0;

  // The body as every view reads it: valid UTF-8 (the snapshot's own text when it was already).
  std::string_view Source() const noexcept {
    return repaired ? std::string_view(*repaired) : std::string_view(snapshot->bodyHtml);
  }
  // The body made valid UTF-8, when the snapshot's was not; shared by later versions.
  std::shared_ptr<const std::string> repaired;
};
using SharedAnalysis = std::shared_ptr<const AnalysedPage>;

// The licence a page's markup declares: the absolute address of its first <link> or <a> whose
// rel has the token "license" and whose href resolves to an address the generated pages may link
// to; "" when there is none.
std::string PageLicence(std::string_view markup, const ReferenceResolver& resolver);

// The analysis of no page yet: an empty read, no pictures, no files.
SharedAnalysis BlankAnalysis();

// Scanners of one kind over the page, each writing its scratch file "checkImagesClean.txt".
std::error_code ScanImageTags(std::string_view page, const ReferenceResolver& resolver,
                              ListPairs& lists, const WorkFiles& files);
std::error_code ScanImageLinks(std::string_view page, const ReferenceResolver& resolver,
                               ListPairs& lists, const WorkFiles& files);

// One analysis, in order: the page source (made valid UTF-8 once) to "checkImages.txt"; the
// image-tag scanner, then the linked-image scanner; the image census (live elements, then the
// markup, then the pictures the engine's record holds); the picture entries; the gallery
// "imagepage.html"; the source view "source.htm", which links the names of the same census; the
// scratch files emptied.
// A failing file step is skipped and recorded, never fatal: the panes are always sent to the two
// view files.
SharedAnalysis AnalyzePage(SharedSnapshot page, const WorkFiles& files, std::string title = {});
SharedAnalysis AnalyzePage(PageSnapshot page, const WorkFiles& files, std::string title = {});

// The next version of `page` once the engine has loaded more pictures: `arrived` are the pictures
// of the engine's record past the page.loadedCount it took in, in load order; they are merged
// into the census (the entries follow). "imagepage.html" is written again when its text changes
// (pair 1's part stays as it was). Returns `page` itself when nothing arrived.
SharedAnalysis WithLatePictures(const SharedAnalysis& page,
                                const std::vector<LoadedPicture>& arrived, const WorkFiles& files);

}  // namespace velmora
