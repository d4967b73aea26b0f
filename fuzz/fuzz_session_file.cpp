// libFuzzer target: the session file is a file of the user's, and anything may be in it (a disk
// that lost a block, an editor, another program). Each input becomes that file; it is read, saved
// over and read again, and the invariants of fuzz/SessionInvariants.h hold: nothing crashes, a
// damaged file gives no windows and is set aside byte for byte, never written over.
// A broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "fuzz/SessionInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = velmora::CheckSessionFileInvariants(
      std::string_view(reinterpret_cast<const char*>(data), size),
      velmora::fuzzing::EmptyFolder("fuzz-session-"));
  if (!broken.empty()) velmora::fuzzing::Broken(broken);
  return 0;
}
