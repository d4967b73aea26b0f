// Keeping a damaged file of the user's: it is moved aside, untouched, under a dated name beside it
// ("bookmarks.xbel.damaged-20261213-130500", then "-1", "-2", ... when that is taken), so a new
// one can be begun in its place and nothing the user had is lost or overwritten.
#pragma once

#include <filesystem>
#include <system_error>

namespace velmora {

// Moves `file` to the first free dated name beside it and returns that name. Returns an empty
// path with no error when the file is no longer there (another process set it aside first), and
// an empty path with `error` set when it stays where it is.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::error_code& error);

}  // namespace velmora
