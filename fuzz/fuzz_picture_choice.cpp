// libFuzzer target: choosing, ordering and naming a page's pictures on arbitrary bytes
// (PageInput.h says how they make a page), with every invariant of PictureChoiceInvariants.h
// checked after each input; a broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/PageInput.h"
#include "fuzz/PictureChoiceInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckPageInput(data, size, [](const velmora::PageInput& page) {
    return velmora::CheckPictureChoiceInvariants(page.body, page.url);
  });
}
