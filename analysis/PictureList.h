// Lists of a page's pictures for scripts and spreadsheets: the census items as velmora-analyze
// --json writes them, and the same fields as CSV. The window's Export List and the command-line
// tool write them through these functions, so a script reads both alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/ImageCensus.h"

typedef struct _JsonBuilder JsonBuilder;

namespace velmora {

// Adds one census item to the array `json` is building: an object with url, name, kind, width,
// height, type, bytes and frame; alt, title and caption (what the page says of the picture) when
// the page says them; meta, what the picture's file says ({"camera", "taken", "latitude",
// "longitude", "creator", "rights", "licence"}, each only when known; {} when nothing is); and
// file when there is `file` (the file it was saved as; "" for one that could not be saved).
// `saved`, when given, is where the picture was saved before ("saved"); `page` the page it was
// found on ("page").
void AddCensusItem(JsonBuilder* json, const CensusImage& image, const std::string* file = nullptr,
                   const std::string* saved = nullptr, const std::string* page = nullptr);

// What `json` has built, as indented JSON text ending in a line break.
std::string JsonText(JsonBuilder* json);

// {"url": pageUrl, "census": [the items]}, as JsonText writes it.
std::string PictureListJson(std::string_view pageUrl,
                            const std::vector<const CensusImage*>& pictures);

// A header line "url,name,kind,width,height,type,bytes,frame,alt,title,caption,camera,taken,
// latitude,longitude,creator,rights,licence" (the fields of AddCensusItem, the metadata's
// coordinates in degrees with six decimals, "" for what is not known) and one line per picture,
// lines ending in CR LF, a field quoted when it holds a comma, a quote or a line break (RFC 4180).
// A text field that a spreadsheet would take for a formula (it starts with "=", "+", "-", "@", a
// tab or a carriage return) gets a "'" in front.
std::string PictureListCsv(const std::vector<const CensusImage*>& pictures);

// A file saved from a page: where it went, the picture's address, the page it was found on.
struct SavedFileRow {
  std::string file;
  std::string url;
  std::string page;
};

// [{"file", "url", "page"}, ...], as JsonText writes it.
std::string SavedFilesJson(const std::vector<SavedFileRow>& rows);
// A header line "file,url,page" and one line per file, its fields as PictureListCsv writes them.
std::string SavedFilesCsv(const std::vector<SavedFileRow>& rows);

}  // namespace velmora
