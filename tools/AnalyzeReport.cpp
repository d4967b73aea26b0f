// What velmora-analyze makes of an analysed page: the chosen pictures, the saved files, and the
// JSON object or the summary.
#include <glib.h>
#include <json-glib/json-glib.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/PictureList.h"
#include "common/KeptFiles.h"
#include "tools/AnalyzeCommand.h"
#include "tools/PictureBytes.h"

namespace velmora::analyze {

namespace {

// A data: address is cut short in messages.
constexpr std::size_t kShownAddress = 100;

std::string Shown(const std::string& url) {
  return url.size() <= kShownAddress ? url : url.substr(0, kShownAddress) + "...";
}

// True for a failure that every further file in the folder would meet too.
bool FolderFails(std::error_code error) {
  const int e = error.value();
  return e == ENOSPC || e == EDQUOT || e == EROFS || e == EACCES || e == EPERM || e == ENOENT ||
         e == ENOTDIR;
}

// What saving gave: the file of each picture ("" when it was not saved), and the exit status.
struct Saved {
  std::vector<std::string> files;
  std::size_t count = 0;
  int status = kExitOk;
};

Saved SavePictures(const std::vector<const CensusImage*>& pictures, const Options& options,
                   const std::string& title, const BytesProvider& provider) {
  Saved saved;
  saved.files.assign(pictures.size(), "");
  std::error_code error;
  std::filesystem::create_directories(options.save, error);
  if (error) {
    IoError("create", options.save, error);
    saved.status = kExitIoError;
    return saved;
  }
  std::string ignored;
  const std::vector<std::string> names =
      NamesForSaving(pictures, *NamePattern::Parse(options.namePattern, ignored), title);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const CensusImage& picture = *pictures[i];
    FetchedBytes fetched = provider(picture);
    if (!fetched.bytes) {
      std::cerr << "velmora-analyze: not saved: " << Shown(picture.url) << ": " << fetched.whyNot
                << "\n";
      if (saved.status == kExitOk) saved.status = kExitNotSaved;
      continue;
    }
    const std::filesystem::path file = KeepBytes(*fetched.bytes, options.save, names[i], error);
    if (error) {
      IoError("save " + Shown(picture.url) + " as", options.save / names[i], error);
      saved.status = kExitIoError;
      if (FolderFails(error)) {
        std::cerr << "velmora-analyze: " << pictures.size() - i - 1 << " more pictures not saved\n";
        break;
      }
      continue;
    }
    saved.files[i] = file.string();
    ++saved.count;
  }
  return saved;
}

void AddString(JsonBuilder* json, const char* member, const std::string& value) {
  json_builder_set_member_name(json, member);
  json_builder_add_string_value(json, value.c_str());
}

void AddPair(JsonBuilder* json, const char* member, const ListPairs& lists, int pair) {
  json_builder_set_member_name(json, member);
  json_builder_begin_array(json);
  const auto& urls = lists.Links[pair];
  const auto& names = lists.frmList[pair];
  for (std::size_t i = 0; i < urls.size() && i < names.size(); ++i) {
    json_builder_begin_object(json);
    AddString(json, "url", urls[i]);
    AddString(json, "name", names[i]);
    json_builder_end_object(json);
  }
  json_builder_end_array(json);
}

// The analysis as one JSON object, for scripts; `files` is empty unless pictures were saved.
std::string AnalysisJson(const PageSnapshot& page, const ListPairs& lists,
                         const std::vector<const CensusImage*>& census,
                         const std::vector<std::string>& pages,
                         const std::vector<std::string>& files) {
  JsonBuilder* json = json_builder_new();
  json_builder_begin_object(json);
  AddString(json, "url", page.locationUrl);
  AddString(json, "baseUrl", page.baseUrl.empty() ? page.locationUrl : page.baseUrl);
  AddPair(json, "linkedImages", lists, kLinkedImagesPair);
  AddPair(json, "shownImages", lists, kShownImagesPair);
  json_builder_set_member_name(json, "census");
  json_builder_begin_array(json);
  for (std::size_t i = 0; i < census.size(); ++i) {
    AddCensusItem(json, *census[i], files.empty() ? nullptr : &files[i], &pages[i]);
  }
  json_builder_end_array(json);
  json_builder_end_object(json);
  std::string text = JsonText(json);
  g_object_unref(json);
  return text;
}

}  // namespace

int IoError(const std::string& what, const std::filesystem::path& path, std::error_code error) {
  std::cerr << "velmora-analyze: cannot " << what << " '" << path.string()
            << "': " << error.message() << "\n";
  return kExitIoError;
}

int Report(const Options& options, const AnalysedPage& analysed, const BytesProvider& bytes) {
  int status = kExitOk;
  for (const WorkFileFailure& failure : analysed.failures) {
    IoError("write", failure.path, failure.error);
    status = kExitIoError;
  }

  const bool pictures = options.json || options.Chooses() || !options.save.empty();
  // The page's own entries, unless pictures of unknown type are described from their bytes.
  std::vector<PictureEntry> described;
  const std::vector<PictureEntry>* entries = &analysed.entries;
  std::vector<const CensusImage*> chosen;
  std::vector<std::string> pages;  // the page each was found on
  if (pictures && options.Walks()) {
    // A walk's entries stand as the walk made them; their pictures of unknown type are
    // described in place.
    described = analysed.entries;
    for (PictureEntry& entry : described) {
      if (!entry.picture.type.empty()) continue;
      if (const FetchedBytes fetched = bytes(entry.picture); fetched.bytes) {
        DescribePicture(*fetched.bytes, entry.picture);
      }
    }
    entries = &described;
  } else if (pictures) {
    std::vector<CensusImage> census = analysed.census;
    bool changed = false;
    for (CensusImage& image : census) {
      if (!image.type.empty()) continue;
      if (const FetchedBytes fetched = bytes(image); fetched.bytes) {
        DescribePicture(*fetched.bytes, image);
        changed = true;
      }
    }
    if (changed) {
      described = OnePerPicture(census, analysed.thumbnailLinks);
      entries = &described;
    }
  }
  if (pictures) {
    for (std::size_t i : ChoosePictures(*entries, options.filter, options.order)) {
      chosen.push_back(&(*entries)[i].picture);
      const std::string& page = (*entries)[i].page;
      pages.push_back(page.empty() ? analysed.snapshot->locationUrl : page);
    }
  }

  Saved saved;
  if (!options.save.empty()) {
    saved = SavePictures(chosen, options, analysed.title, bytes);
    if (status == kExitOk) status = saved.status;
  }

  const ListPairs& lists = analysed.lists;
  if (options.json) {
    std::cout << AnalysisJson(*analysed.snapshot, lists, chosen, pages, saved.files);
    return status;
  }
  std::cout << lists.Links[kShownImagesPair].size() << " images found, "
            << lists.Links[kLinkedImagesPair].size() << " linked images found\n"
            << ImagesBeyond(lists.Links[kShownImagesPair], analysed.census).size()
            << " further pictures found by the image census\n"
            << "source view: " << analysed.sourceView.string() << "\n"
            << "gallery:     " << analysed.gallery.string() << "\n";
  if (options.Chooses()) {
    std::cout << chosen.size() << " of " << entries->size() << " pictures chosen\n";
  }
  if (!options.save.empty()) {
    for (const std::string& file : saved.files) {
      if (!file.empty()) std::cout << "saved: " << file << "\n";
    }
    std::cout << saved.count << " of " << chosen.size() << " pictures saved in "
              << options.save.string() << "\n";
  }
  return status;
}

}  // namespace velmora::analyze
