// What velmora-analyze makes of an analysed page: the chosen pictures, the saved files, and the
// JSON object or the summary.
#include <glib.h>
#include <json-glib/json-glib.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/PictureList.h"
#include "analysis/PictureTypes.h"
#include "common/FileOrigin.h"
#include "common/KeptFiles.h"
#include "common/ReplaceFile.h"
#include "common/SavedPictures.h"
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

// What saving gave: the file of each picture ("" when it was not saved), where it was saved
// before ("" when it was not), the rows of the index, and the exit status.
struct Saved {
  std::vector<std::string> files;
  std::vector<std::string> before;
  std::vector<SavedFileRow> index;
  std::size_t count = 0;
  std::size_t skipped = 0;
  int status = kExitOk;
};

// A picture to save: its entry's picture and the page it was found on.
struct Chosen {
  const CensusImage* picture;
  std::string page;
};

// Where `picture` was saved before, by its address or, once known, its bytes; "" when not.
std::string SavedBefore(SavedPictures& store, const CensusImage& picture, std::string_view hash) {
  const std::optional<SavedPicture> found = store.Find(ComparableAddress(picture.url), hash);
  return found ? found->file.string() : "";
}

Saved SavePictures(const std::vector<Chosen>& chosen, const Options& options,
                   const std::string& title, const BytesProvider& provider, SavedPictures& store) {
  Saved saved;
  saved.files.assign(chosen.size(), "");
  saved.before.assign(chosen.size(), "");
  std::error_code error;
  std::filesystem::create_directories(options.save, error);
  if (error) {
    IoError("create", options.save, error);
    saved.status = kExitIoError;
    return saved;
  }
  std::vector<const CensusImage*> pictures;
  for (const Chosen& c : chosen) pictures.push_back(c.picture);
  std::string ignored;
  const std::vector<std::string> names =
      NamesForSaving(pictures, *NamePattern::Parse(options.namePattern, ignored), title);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const CensusImage& picture = *pictures[i];
    // A picture saved before is not fetched again.
    if (!options.again) saved.before[i] = SavedBefore(store, picture, picture.contentHash);
    if (!saved.before[i].empty()) {
      ++saved.skipped;
      continue;
    }
    FetchedBytes fetched = provider(picture);
    if (!fetched.bytes) {
      std::cerr << "velmora-analyze: not saved: " << Shown(picture.url) << ": " << fetched.whyNot
                << "\n";
      if (saved.status == kExitOk) saved.status = kExitNotSaved;
      continue;
    }
    const std::string hash = ContentHash(*fetched.bytes);
    if (!options.again) saved.before[i] = SavedBefore(store, picture, hash);
    if (!saved.before[i].empty()) {
      ++saved.skipped;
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
    MarkFileOrigin(file, picture.url, chosen[i].page);
    store.Record(SavedPicture{ComparableAddress(picture.url), hash, file, chosen[i].page});
    saved.files[i] = file.string();
    saved.index.push_back(SavedFileRow{file.string(), picture.url, chosen[i].page});
    ++saved.count;
  }
  return saved;
}

// Writes the list of the files saved, as its name's extension says.
int WriteIndex(const std::filesystem::path& path, const std::vector<SavedFileRow>& rows) {
  const std::string text =
      IndexFormatOf(path) == IndexFormat::kJson ? SavedFilesJson(rows) : SavedFilesCsv(rows);
  if (const std::error_code failed = ReplaceFile(path, text)) return IoError("write", path, failed);
  return kExitOk;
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

// The analysis as one JSON object, for scripts; `files` is empty unless pictures were saved,
// `before` holds where each was saved before ("" when it was not).
std::string AnalysisJson(const PageSnapshot& page, const std::string& licence,
                         const ListPairs& lists, const std::vector<Chosen>& census,
                         const std::vector<std::string>& files,
                         const std::vector<std::string>& before) {
  JsonBuilder* json = json_builder_new();
  json_builder_begin_object(json);
  AddString(json, "url", page.locationUrl);
  AddString(json, "baseUrl", page.baseUrl.empty() ? page.locationUrl : page.baseUrl);
  if (!licence.empty()) AddString(json, "licence", licence);
  AddPair(json, "linkedImages", lists, kLinkedImagesPair);
  AddPair(json, "shownImages", lists, kShownImagesPair);
  json_builder_set_member_name(json, "census");
  json_builder_begin_array(json);
  for (std::size_t i = 0; i < census.size(); ++i) {
    AddCensusItem(json, *census[i].picture, files.empty() ? nullptr : &files[i],
                  before[i].empty() ? nullptr : &before[i], &census[i].page);
  }
  json_builder_end_array(json);
  json_builder_end_object(json);
  std::string text = JsonText(json);
  g_object_unref(json);
  return text;
}

}  // namespace

std::optional<IndexFormat> IndexFormatOf(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (g_ascii_strcasecmp(extension.c_str(), ".csv") == 0) return IndexFormat::kCsv;
  if (g_ascii_strcasecmp(extension.c_str(), ".json") == 0) return IndexFormat::kJson;
  return std::nullopt;
}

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
  std::vector<Chosen> chosen;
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
    const std::string& pageUrl = analysed.snapshot->locationUrl;
    for (std::size_t i : ChoosePictures(*entries, options.filter, options.order)) {
      const PictureEntry& entry = (*entries)[i];
      chosen.push_back(Chosen{&entry.picture, entry.page.empty() ? pageUrl : entry.page});
    }
  }

  // The store is asked only when something is saved or listed.
  std::optional<SavedPictures> store;
  if (!options.save.empty() || options.json) {
    store.emplace(SavedPictures::OpenForUser());
    if (!store->Note().empty()) std::cerr << "velmora-analyze: " << store->Note() << "\n";
  }
  Saved saved;
  if (!options.save.empty()) {
    saved = SavePictures(chosen, options, analysed.title, bytes, *store);
    if (status == kExitOk) status = saved.status;
    if (!options.index.empty()) {
      if (const int written = WriteIndex(options.index, saved.index); status == kExitOk) {
        status = written;
      }
    }
  } else if (options.json) {
    saved.before.resize(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      saved.before[i] = SavedBefore(*store, *chosen[i].picture, chosen[i].picture->contentHash);
    }
  }

  const ListPairs& lists = analysed.lists;
  if (options.json) {
    // A picture saved now is saved there from now on.
    for (std::size_t i = 0; i < saved.files.size(); ++i) {
      if (!saved.files[i].empty()) saved.before[i] = saved.files[i];
    }
    std::cout << AnalysisJson(*analysed.snapshot, analysed.licence, lists, chosen, saved.files,
                              saved.before);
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
    for (std::size_t i = 0; i < saved.files.size(); ++i) {
      if (!saved.files[i].empty()) {
        std::cout << "saved: " << saved.files[i] << "\n";
      } else if (!saved.before[i].empty()) {
        std::cout << "already saved: " << saved.before[i] << "\n";
      }
    }
    std::cout << saved.count << " of " << chosen.size() << " pictures saved in "
              << options.save.string();
    if (saved.skipped > 0) std::cout << "; " << saved.skipped << " saved before";
    std::cout << "\n";
  }
  return status;
}

}  // namespace velmora::analyze
