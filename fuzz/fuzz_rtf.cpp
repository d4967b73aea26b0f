// libFuzzer target: the help window's rich-text reader on arbitrary bytes, with every invariant
// of RtfInvariants.h checked after each input; a broken invariant aborts, so the fuzzer keeps the
// input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/RtfInvariants.h"
#include "fuzz/TextInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckTextInput(data, size, velmora::CheckRtfInvariants);
}
