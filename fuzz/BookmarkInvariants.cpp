/*
 * Writes the fuzz input as a bookmarks file, opens it in a Bookmarks store and checks its
 * promises: a file set aside is kept byte for byte, named in the note and gives an empty list,
 * else the file reads without a note; listed addresses are non-empty, UTF-8 and unique. It then
 * adds one bookmark, edits the first and removes the added one, comparing each list in memory and
 * as a fresh store reads the file.
 */
#include "fuzz/BookmarkInvariants.h"

#include <glib.h>

#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "common/Bookmarks.h"

namespace velmora {

namespace {

using List = std::vector<TitledPage>;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What another store (another process) reads from the file now; "" when it reads `expected`
// without a word.
std::string ReadAgain(const std::filesystem::path& file, const List& expected, const char* after) {
  // A second store on the same path reads only what the first wrote to disk, so this also checks
  // that each change was saved.
  const Bookmarks again(file);
  if (!again.Note().empty()) return std::string("after ") + after + ", read with: " + again.Note();
  if (again.List() != expected) return std::string("after ") + after + ", read back otherwise";
  return "";
}

}  // namespace

std::string CheckBookmarkInvariants(std::string_view input, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "bookmarks.xbel";
  {
    std::ofstream out(file, std::ios::binary);
    out << input;
  }
  Bookmarks store(file);
  const std::filesystem::path aside = store.SetAside();
  if (!aside.empty()) {
    if (aside == file || Read(aside) != input) return "the damaged file was not kept byte for byte";
    if (store.Note().find(aside.string()) == std::string::npos) {
      return "the note does not say where the damaged file went: " + store.Note();
    }
    if (!store.List().empty()) return "a list from a damaged file";
  } else if (!store.Note().empty()) {
    return "a file read with: " + store.Note();
  }

  const List read = store.List();
  std::set<std::string> seen;
  for (const TitledPage& page : read) {
    if (page.url.empty()) return "an empty address listed";
    if (!g_utf8_validate(page.url.data(), static_cast<gssize>(page.url.size()), nullptr) ||
        !g_utf8_validate(page.title.data(), static_cast<gssize>(page.title.size()), nullptr)) {
      return "a bookmark that is not UTF-8";
    }
    if (!seen.insert(page.url).second) return "an address listed twice: " + page.url;
  }

  // The address and title hold &, <, > and quotes, so they read back unchanged only if writing
  // escapes them.
  const TitledPage added{"https://fuzz.example/added?a=1&b=<2>", "Added & \"kept\""};
  const bool wasThere = seen.count(added.url) > 0;
  List expected = read;
  // Adding an address already listed must retitle that entry where it stands rather than append a
  // copy.
  if (wasThere) {
    for (TitledPage& page : expected) {
      if (page.url == added.url) page.title = added.title;
    }
  } else {
    expected.push_back(added);
  }
  if (!store.Add(added.url, added.title)) return "a bookmark not added: " + store.Note();
  if (store.List() != expected) return "the list after adding is not the list read and the new one";
  if (auto broken = ReadAgain(file, expected, "adding"); !broken.empty()) return broken;
  if (!aside.empty() && Read(aside) != input) return "the damaged file was written over";

  if (!read.empty()) {
    // The first expected entry is still the first read, since adding only appended or retitled in
    // place.
    expected.front().title = "Edited";
    if (!store.Edit(read.front().url, {read.front().url, "Edited"})) return "a title not edited";
    if (store.List() != expected) return "editing a title changed more than that title";
    if (auto broken = ReadAgain(file, expected, "editing"); !broken.empty()) return broken;
  }
  // Removal is checked only when adding appended, so pop_back leaves the list read with its edit.
  if (!wasThere) {
    if (!store.Remove(added.url)) return "a bookmark not removed";
    expected.pop_back();
    if (store.List() != expected) return "the list after removing is not the list read";
    if (auto broken = ReadAgain(file, expected, "removing"); !broken.empty()) return broken;
  }
  if (!aside.empty() && Read(aside) != input) return "the damaged file was written over";
  return "";
}

}  // namespace velmora
