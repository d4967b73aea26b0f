// A damaged file of the user's is never overwritten: it is moved aside, untouched, under a dated
// name beside it ("history.sqlite.damaged-20261213-140512", "-1", "-2", ... when that is taken),
// so that the program can begin a new one and the user can still look at the old one.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmora {

struct SetAsideResult {
  enum class Outcome {
    kMoved,       // `aside` holds the file now
    kGone,        // there was no file to move (another process may have moved it first)
    kNoFreeName,  // every dated name is taken: the file stays where it is
    kFailed,      // it could not be moved (`error` says why): the file stays where it is
  };
  Outcome outcome = Outcome::kFailed;
  std::filesystem::path aside;
  std::string error;
};

// Moves `file` to "<file>.damaged-<local date and time>" (with "-N" added when that name is
// taken). The files that belong to it, "<file><suffix>" for each of `companions` (a database's
// journal), go beside it as "<aside><suffix>" when they exist.
SetAsideResult SetFileAside(const std::filesystem::path& file,
                            std::initializer_list<std::string_view> companions = {});

}  // namespace velmora
