/*
 * Runs the page analysis. It turns a page snapshot into a shared, read-only AnalysedPage: it
 * repairs the body to valid UTF-8, runs the two scanners into the list pairs, takes the image
 * census, and writes the gallery and source-view work files. Each file step gives an error code
 * that is collected into failures and never stops the run, so both view paths are always set.
 * WithLatePictures copies an existing analysis and merges newly loaded pictures into it. It writes
 * the gallery again only when the gallery text's digest changes, and the earlier version is left
 * untouched.
 */
#include "analysis/AnalyzePage.h"

#include <functional>

#include "analysis/GalleryPage.h"
#include "analysis/HtmlTags.h"
#include "analysis/HtmlText.h"
#include "analysis/ImageScanner.h"
#include "analysis/SourceView.h"
#include "analysis/TextSearch.h"
#include "analysis/UrlHelpers.h"

namespace velmora {

namespace {

// Both scanners share this body. They differ only in their params and in which pair receives their
// URLs and names. The error returned is the one WriteRecord gives for the scratch file.
std::error_code RunScanner(std::string_view page, const ReferenceResolver& resolver,
                           const ScannerParams& params, int pair, ListPairs& lists,
                           const WorkFiles& files) {
  // The scratch file holds the tag lines, each with its CR LF, then the record's own CR LF.
  return files.WriteRecord(workfile::kCheckImagesClean, [&](TextSink& scratch) {
    ScanReferences(page, resolver, params, lists.Links[pair], lists.frmList[pair], scratch);
  });
}

// The address a licence link gives, resolved; "" when it is none the pages may link to.
std::string LicenceAddress(std::string_view href, const ReferenceResolver& resolver) {
  // The href is trimmed of ASCII blanks first. An href that does not resolve gives no value, and
  // so "".
  const std::optional<std::string> url = resolver.Resolve(text::TrimAsciiBlanks(href), false);
  return url && IsLinkableUrl(*url) && !text::StartsWithNoCase(*url, "data:") ? *url : "";
}

}  // namespace

std::string PageLicence(std::string_view markup, const ReferenceResolver& resolver) {
  std::string licence;
  // Most pages declare none: the markup is read as tags only when it has the word.
  if (!text::ContainsNoCase(markup, "license")) return licence;
  // Once licence is set, every later tag returns at once, so the first qualifying tag wins. A
  // qualifying tag whose href resolves to "" leaves licence empty, so a later tag can still supply
  // one.
  html::ForEachTag(markup, [&](const html::Tag& tag) {
    if (!licence.empty() || tag.IsEnd() || (tag.Name() != "link" && tag.Name() != "a")) return;
    const std::optional<std::string> rel = tag.Value("rel");
    // Tags without rel, or whose rel lacks the license token, are passed over. So is a tag that
    // has the token but no href.
    if (!rel || !HasRelation(*rel, "license")) return;
    if (const std::optional<std::string> href = tag.Value("href")) {
      licence = LicenceAddress(*href, resolver);
    }
  });
  return licence;
}

std::error_code ScanImageTags(std::string_view page, const ReferenceResolver& resolver,
                              ListPairs& lists, const WorkFiles& files) {
  return RunScanner(page, resolver, kImageTagScan, kShownImagesPair, lists, files);
}

std::error_code ScanImageLinks(std::string_view page, const ReferenceResolver& resolver,
                               ListPairs& lists, const WorkFiles& files) {
  return RunScanner(page, resolver, kImageLinkScan, kLinkedImagesPair, lists, files);
}

SharedAnalysis AnalyzePage(SharedSnapshot page, const WorkFiles& files, std::string title) {
  auto analysed = std::make_shared<AnalysedPage>();
  AnalysedPage& out = *analysed;
  // A null snapshot is replaced by an empty one, because snapshot must never be null and the
  // reference below dereferences it unconditionally.
  out.snapshot = page ? std::move(page) : std::make_shared<const PageSnapshot>();
  out.title = std::move(title);
  out.sourceView = files.PathOf(workfile::kSourceView);
  out.gallery = files.PathOf(workfile::kGallery);
  const PageSnapshot& read = *out.snapshot;
  // A failure is recorded against the file's full path only when the error code is set; success
  // adds nothing.
  const auto note = [&](std::string_view fileName, std::error_code error) {
    if (error) out.failures.push_back({files.PathOf(fileName), error});
  };

  // A copy is made only when the body is ill-formed. Otherwise repaired stays null and Source()
  // views the snapshot's own text, so a large body is not duplicated.
  if (!html::IsWellFormedUtf8(read.bodyHtml)) {
    out.repaired = std::make_shared<const std::string>(html::WellFormedUtf8(read.bodyHtml));
  }
  const std::string_view source = out.Source();
  note(workfile::kCheckImages, files.WriteRecord(workfile::kCheckImages, source));

  // Relative references resolve against the document's base URL when it gave one, and otherwise
  // against the page location.
  const ReferenceResolver resolver(read.baseUrl.empty() ? read.locationUrl : read.baseUrl);
  // Both scans write the same scratch file, so a failure of either is noted under that one name.
  note(workfile::kCheckImagesClean, ScanImageTags(source, resolver, out.lists, files));
  note(workfile::kCheckImagesClean, ScanImageLinks(source, resolver, out.lists, files));

  // One census of the live document: the markup adds what the live read could not see, the
  // engine's record what no element names.
  out.census = TakeCensus(
      read.liveImages, read.hiddenMarkup ? std::string_view(*read.hiddenMarkup) : source, resolver);
  MergeLoadedPictures(out.census, read.loadedPictures);
  // The count starts at the number of pictures the snapshot held. Callers of WithLatePictures then
  // pass only the pictures past it.
  out.loadedCount = read.loadedPictures.size();
  // A licence the live document gave only needs resolving; a saved page's markup is searched
  // instead.
  out.licence =
      read.licence ? LicenceAddress(*read.licence, resolver) : PageLicence(source, resolver);
  out.thumbnailLinks = ThumbnailLinks(source, resolver);
  out.entries = OnePerPicture(out.census, out.thumbnailLinks);

  const std::string gallery = BuildGalleryPage(out.lists.Links[kShownImagesPair],
                                               out.lists.frmList[kShownImagesPair], out.census);
  // The digest of the text just built lets WithLatePictures skip rewriting a gallery that did not
  // change.
  out.galleryDigest = std::hash<std::string>{}(gallery);
  note(workfile::kGallery, files.WriteRecord(workfile::kGallery, gallery));
  note(workfile::kSourceView, files.WriteRecord(workfile::kSourceView, [&](TextSink& view) {
    WriteSourceView(source, out.lists, out.census, view);
  }));
  // A reset failure is recorded under the work folder, not under a single file.
  if (std::error_code error = files.ResetWorkFiles(); error) {
    out.failures.push_back({files.Folder(), error});
  }
  return analysed;
}

SharedAnalysis BlankAnalysis() {
  auto blank = std::make_shared<AnalysedPage>();
  blank->snapshot = std::make_shared<const PageSnapshot>();
  return blank;
}

// Wraps the value snapshot in a shared pointer and runs the same analysis.
SharedAnalysis AnalyzePage(PageSnapshot page, const WorkFiles& files, std::string title) {
  return AnalyzePage(std::make_shared<const PageSnapshot>(std::move(page)), files,
                     std::move(title));
}

SharedAnalysis WithLatePictures(const SharedAnalysis& page,
                                const std::vector<LoadedPicture>& arrived, const WorkFiles& files) {
  // Returns the same pointer, not a copy, when page is null or nothing arrived.
  if (!page || arrived.empty()) return page;
  // The whole previous analysis is copied, so lists, licence, paths, thumbnail links and the
  // shared snapshot and repaired pointers carry over. Failures are cleared so they describe only
  // this step.
  auto next = std::make_shared<AnalysedPage>(*page);
  next->failures.clear();
  MergeLoadedPictures(next->census, arrived);
  next->loadedCount += arrived.size();
  // Entries are rebuilt because the census changed; the thumbnail links from the first markup pass
  // are reused.
  next->entries = OnePerPicture(next->census, next->thumbnailLinks);
  const ListPairs& lists = next->lists;
  const std::string gallery = BuildGalleryPage(lists.Links[kShownImagesPair],
                                               lists.frmList[kShownImagesPair], next->census);
  next->galleryDigest = std::hash<std::string>{}(gallery);
  if (next->galleryDigest != page->galleryDigest) {
    if (std::error_code error = files.WriteRecord(workfile::kGallery, gallery); error) {
      next->failures.push_back({files.PathOf(workfile::kGallery), error});
      // The previous digest is kept, so a later call compares against it and not against text that
      // never reached the file.
      next->galleryDigest = page->galleryDigest;
    }
  }
  return next;
}

}  // namespace velmora
