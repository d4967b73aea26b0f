// libFuzzer target: the bookmarks file is the user's, and anything may be in it. Each input
// becomes that file; the store opens it, lists, adds, edits and removes, and the invariants of
// BookmarkInvariants.h hold. A broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/BookmarkInvariants.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken =
      velmora::CheckBookmarkInvariants(std::string_view(reinterpret_cast<const char*>(data), size),
                                       velmora::fuzzing::EmptyFolder("fuzz-bookmarks-"));
  if (!broken.empty()) velmora::fuzzing::Broken(broken);
  return 0;
}
