// libFuzzer target: the session file is a file of the user's, and anything may be in it (a disk
// that lost a block, an editor, another program). Each input becomes that file; it is read, saved
// over and read again, and the invariants of fuzz/SessionInvariants.h hold: nothing crashes, a
// damaged file gives no windows and is set aside byte for byte, never written over.
// A broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/SessionInvariants.h"
#include "fuzz/WorkerFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = velmora::WorkerFolder("fuzz-session-");
  const std::string broken = velmora::CheckSessionFileInvariants(
      std::string_view(reinterpret_cast<const char*>(data), size), folder);
  if (!broken.empty()) {
    std::fprintf(stderr, "*** invariant broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
