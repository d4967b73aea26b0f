// libFuzzer target: the later versions of a page's analysis as the pictures an engine could have
// loaded for the page arrive after it, on arbitrary bytes (PageInput.h says how they make a page),
// with every invariant of CheckLatePictureInvariants (AnalysisInvariants.h) checked after each
// input; a broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/AnalysisInvariants.h"
#include "fuzz/PageInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckPageInput(data, size, [](const velmora::PageInput& page) {
    return velmora::CheckLatePictureInvariants(page.body, page.url);
  });
}
