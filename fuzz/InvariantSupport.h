// What the checkers of the analysis (AnalysisInvariants.h) and of the source views
// (SourceViewInvariants.h) share: one analysis run with its work files kept in memory, the
// checks of the markup the program writes, and the check of source.htm, which gives where its
// links stand for the views to match.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/WorkFiles.h"

namespace velmora::invariants {

inline constexpr std::string_view kCrLf = "\r\n";
// The folder the work files of a run are named in; they stay in memory.
inline const std::filesystem::path kRunFolder = "/velmora-invariants";

// What one analysis left behind.
struct AnalysisRun {
  SharedAnalysis analysis;
  WorkFiles store;                           // the work files, in memory
  const ListPairs& lists;                    // the analysis's own
  const std::vector<CensusImage>& census;    // the analysis's own
  std::vector<std::string> failures;         // work files that could not be written
  std::map<std::string, std::string> files;  // every file of the store, by name
  std::filesystem::path sourceView;          // as the result names them, made relative
  std::filesystem::path gallery;
};

// Analyses the page into a fresh store in memory. `startLikeBrowser` first creates the empty work
// files as the browser does when it starts; otherwise the store is empty when the analysis
// begins.
AnalysisRun AnalyzeInMemory(const PageSnapshot& page, bool startLikeBrowser);

// The run of an analysis (or of a later version of it) with the files of its store now.
AnalysisRun RunOf(const SharedAnalysis& analysis, const WorkFiles& store);

// A work file's record: the file without its closing CR LF.
std::string_view RecordOf(const std::string& file);

// The text quoted for a message, control characters escaped, cut after 200 bytes.
std::string Quoted(std::string_view text);

bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool ContainsNoCase(std::string_view s, std::string_view needle);

// The page text as the source view must show it outside its links: "<" as "&lt;", every CR and
// every LF as "<BR>".
std::string EscapedForView(std::string_view text);

// An href or src value the generated pages may hold (references already decoded): a web or file
// address or an image data URL, never a script. Gives the problem, or "".
std::string CheckLinkTarget(std::string_view file, std::string_view url);

// An attribute value as written between single quotes: escaped, so it holds none of < > ".
std::string CheckAttributeText(std::string_view file, std::string_view value);

struct ParsedAttribute {
  std::string raw;
  std::size_t end = 0;  // position after the closing quote
};

// The single-quoted value that starts at `from`, or nothing when the quote is never closed.
std::optional<ParsedAttribute> QuotedValueAt(std::string_view text, std::size_t from);

// A link of a source view, by where its name stands in the page text.
struct LinkRange {
  std::size_t begin;
  std::size_t end;
  std::string url;

  bool operator==(const LinkRange&) const = default;
};

// Checks source.htm's record against the page text it shows (`source`, made valid UTF-8) and
// gives where its links stand in the page text (in page-text positions).
std::string CheckSourceView(std::string_view record, const std::string& source,
                            const ListPairs& lists, const std::vector<CensusImage>& census,
                            std::vector<LinkRange>& links);

}  // namespace velmora::invariants
