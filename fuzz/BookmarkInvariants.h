// The invariants of the bookmarks store over a file of any content: the fuzz target calls this
// after every input, and the store's tests call it on the inputs that once broke one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// Writes `input` as bookmarks.xbel in the empty folder `folder`, then opens, lists, adds, edits
// and removes through the store, and checks:
//  - a file not read is set aside byte for byte, the note says where, the list begins empty and
//    the kept file is never written over by a later change;
//  - a file read gives addresses that are valid UTF-8, not empty and each listed once, and
//    nothing to say;
//  - a change is written and read back the same by another store, and keeps every bookmark that
//    was read (in its order): adding a new one appends it, removing it gives the list read,
//    editing a title changes that title alone.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckBookmarkInvariants(std::string_view input, const std::filesystem::path& folder);

}  // namespace velmora
