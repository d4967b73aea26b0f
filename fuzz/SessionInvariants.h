// The invariants of the session file's read (common/SessionFile.h), checked on any bytes: the
// fuzz target fuzz_session_file calls this after every input, and the test suite on its table of
// damaged files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// Makes `bytes` the session file in `folder` (emptied first), reads it, saves over it and reads
// again, and checks:
//  - a file the read takes gives the session ParseSession gives, is left as it was, says nothing,
//    and the session written back reads back the same;
//  - any other file gives no windows and a note, and is set aside byte for byte, under a name of
//    its own that the note gives; the next save writes a new file and leaves it there untouched.
// Returns an empty string when all hold, else a message naming the first one broken.
std::string CheckSessionFileInvariants(std::string_view bytes, const std::filesystem::path& folder);

}  // namespace velmora
