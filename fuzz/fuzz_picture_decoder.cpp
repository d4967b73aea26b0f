// libFuzzer target: the viewer's decoder (DecodePicture) on arbitrary bytes for a box the input
// chooses, with every invariant of CheckPictureDecoderInvariants (PictureDecoderInvariants.h)
// checked after each input; a broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/PictureDecoderInvariants.h"
#include "fuzz/TextInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckTextInput(data, size, velmora::CheckPictureDecoderInvariants);
}
