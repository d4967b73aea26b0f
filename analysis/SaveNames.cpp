/*
 * Turns a name pattern into file names for saved pictures, and a page's URL and title into the
 * folder they are offered in. Parse reads the pattern once into pieces: literal text and named
 * parts. NameFor fills each part from one picture, makes the result safe as a file name, and adds
 * the picture's extension when the name does not already end in it. NamesForSaving calls NameFor
 * for each picture in order and numbers any name the set already holds, comparing in lower case.
 * PageFolder builds "host/title" with the same helpers.
 */
#include "analysis/SaveNames.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <unordered_set>

#include "analysis/PictureTypes.h"
#include "analysis/TextSearch.h"
#include "analysis/UrlHelpers.h"
#include "common/KeptFiles.h"

namespace velmora {

namespace {

// A word of at most this many letters in braces is taken for the name of a part.
constexpr std::size_t kMaxPartName = 10;

// Runs of blanks as one space, none at the ends.
std::string OneLine(std::string_view text) {
  // The text is trimmed first, so a pending blank is only ever written before a later non-blank
  // character: "a \t\n b" becomes "a b".
  std::string out;
  bool blank = false;
  for (const char c : text::TrimAsciiBlanks(text)) {
    if (text::IsAsciiBlank(c)) {
      blank = true;
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

// `text` safe as one file name: its slashes made "_", then SafeFileName.
std::string SafeName(std::string text, std::string_view fallback) {
  // Slashes are replaced before SafeFileName so that a part such as a title "a/b" cannot add a
  // folder level. NUL bytes are dropped.
  std::replace(text.begin(), text.end(), '/', '_');
  std::replace(text.begin(), text.end(), '\\', '_');
  std::erase(text, '\0');
  return SafeFileName(text, fallback);
}

// The file name of a picture's address without a picture extension; "image" when none.
std::string NameStem(const CensusImage& picture, std::string_view extension) {
  std::string name = FileNameOfUri(picture.url);
  const std::string_view own = FileExtension(name);
  // Only a picture extension, or the one the saved copy gets, is cut off, together with its dot.
  // "photo.JPG" becomes "photo", but "notes.tar" stays whole and NameFor later adds ".png" to it.
  if (!own.empty() && (PictureTypeOfExtension(own) || text::EqualNoCase(own, extension))) {
    name.resize(name.size() - own.size() - 1);
  }
  return name.empty() ? "image" : name;
}

}  // namespace

std::optional<NamePattern> NamePattern::Parse(std::string_view pattern, std::string& error) {
  struct NamedPart {
    std::string_view name;
    Part part;
  };
  static constexpr std::array<NamedPart, 10> kParts{{{"n", Part::Number},
                                                     {"name", Part::Name},
                                                     {"host", Part::Host},
                                                     {"title", Part::Title},
                                                     {"w", Part::Width},
                                                     {"h", Part::Height},
                                                     {"ext", Part::Extension},
                                                     {"creator", Part::Creator},
                                                     {"taken", Part::Taken},
                                                     {"alt", Part::Alt}}};
  if (text::TrimAsciiBlanks(pattern).empty()) {
    error = "the name pattern is empty";
    return std::nullopt;
  }
  std::vector<Piece> pieces;
  // Consecutive text joins one Text piece, including a brace word kept as text, so the pieces
  // alternate between text and parts.
  const auto addText = [&](std::string_view text) {
    if (text.empty()) return;
    if (pieces.empty() || pieces.back().part != Part::Text) pieces.push_back({Part::Text, ""});
    pieces.back().text += text;
  };
  while (!pattern.empty()) {
    const std::size_t open = pattern.find('{');
    const std::size_t close = pattern.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    addText(pattern.substr(0, open));
    // "{}" and words that are not all letters, such as "{a-b}", or longer than kMaxPartName become
    // plain text. An unknown word of letters only, such as "{size}", is an error.
    const std::string_view word = pattern.substr(open + 1, close - open - 1);
    pattern.remove_prefix(close + 1);
    const auto known = std::find_if(kParts.begin(), kParts.end(),
                                    [&](const NamedPart& p) { return p.name == word; });
    if (known != kParts.end()) {
      pieces.push_back({known->part, ""});
    } else if (!word.empty() && word.size() <= kMaxPartName &&
               std::all_of(word.begin(), word.end(), [](char c) { return g_ascii_isalpha(c); })) {
      error = "the name pattern has no part {" + std::string(word) +
              "} (it knows {n}, {name}, {host}, {title}, {w}, {h}, {ext}, {creator}, {taken} and "
              "{alt})";
      return std::nullopt;
    } else {
      addText("{" + std::string(word) + "}");
    }
  }
  addText(pattern);
  return NamePattern(std::move(pieces));
}

std::string NamePattern::NameFor(const CensusImage& picture, int n, std::string_view title) const {
  const std::string extension = PictureExtension(picture);
  std::string name;
  for (const Piece& piece : pieces_) {
    switch (piece.part) {
      case Part::Text:
        name += piece.text;
        break;
      case Part::Number:
        name += std::to_string(n);
        break;
      case Part::Name:
        name += NameStem(picture, extension);
        break;
      case Part::Host:
        name += UrlHost(picture.url);
        break;
      case Part::Title:
        name += OneLine(title);
        break;
      case Part::Width:
        // A negative size counts as unknown and is written as 0.
        name += std::to_string(std::max(picture.width, 0));
        break;
      case Part::Height:
        name += std::to_string(std::max(picture.height, 0));
        break;
      case Part::Extension:
        name += extension;
        break;
      case Part::Creator:
        name += OneLine(picture.meta.creator);
        break;
      case Part::Taken:
        name += TakenDay(picture.meta.taken);
        break;
      case Part::Alt:
        name += OneLine(picture.alt);
        break;
    }
  }
  name = SafeName(std::move(name), "image");
  // The extension is compared in any letter case. With the pattern "{n}.{ext}" the name is already
  // "3.png"; with "{n}" it becomes "3" plus ".png".
  if (!extension.empty() && !text::EndsWithNoCase(name, "." + extension)) {
    name += "." + extension;
  }
  return name;
}

std::vector<std::string> NamesForSaving(const std::vector<const CensusImage*>& pictures,
                                        const NamePattern& pattern, std::string_view title) {
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // n is the picture's 1-based place in the set, whatever names earlier pictures got.
    const std::string name = pattern.NameFor(*pictures[i], static_cast<int>(i + 1), title);
    // k counts up until NumberedName gives a candidate whose lower-case form is not yet taken, so
    // "A.png" and "a.png" do not both appear.
    for (int k = 0;; ++k) {
      std::string candidate = NumberedName(name, k);
      if (taken.insert(text::AsciiLowerCopy(candidate)).second) {
        names.push_back(std::move(candidate));
        break;
      }
    }
  }
  return names;
}

std::filesystem::path PageFolder(std::string_view pageUrl, std::string_view title) {
  // Both halves go through SafeName, so the folder is always exactly two levels below the download
  // folder, with "Images" and "Untitled" used when the host or title is empty.
  return std::filesystem::path(SafeName(UrlHost(pageUrl), "Images")) /
         SafeName(OneLine(title), "Untitled");
}

}  // namespace velmora
