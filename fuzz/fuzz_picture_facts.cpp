// libFuzzer target: the picture reader (ReadPictureFacts: type, size, orientation and the EXIF,
// XMP and IPTC metadata) on arbitrary bytes, with every invariant of
// CheckPictureFactsInvariants (PictureFactsInvariants.h) checked after each input; a broken
// invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/PictureFactsInvariants.h"
#include "fuzz/TextInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckTextInput(data, size, velmora::CheckPictureFactsInvariants);
}
