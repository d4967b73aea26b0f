// libFuzzer target: the reader of the page read's answer (ParsePageRead) on arbitrary text, with
// every invariant of CheckPageReadInvariants (MessageInvariants.h) checked after each input; a
// broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/MessageInvariants.h"
#include "fuzz/TextInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckTextInput(data, size, velmora::CheckPageReadInvariants);
}
