// Where a kept file came from, written on the file itself as the desktop reads it: the
// extended attributes user.xdg.origin.url (the address it was fetched from) and
// user.xdg.referrer.url (the page it was found on), which file managers show and `getfattr -d`
// lists.
#pragma once

#include <filesystem>
#include <string_view>

namespace velmora {

// Marks `file` as fetched from `origin` on the page `page`. A data: origin is not written (the
// bytes are the address, and they are in the file already); an empty one neither. A file system
// without extended attributes keeps the file as it is: the marks are a courtesy, and their
// failure is no failure of the save. True when every mark asked for was written.
bool MarkFileOrigin(const std::filesystem::path& file, std::string_view origin,
                    std::string_view page);

}  // namespace velmora
