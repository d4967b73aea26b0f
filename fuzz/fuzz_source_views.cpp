// libFuzzer target: the views of a page's source (as shown and as served) on arbitrary bytes
// (PageInput.h says how they make a page, its served charset and the two option sets), with
// every invariant of SourceViewInvariants.h checked after each input; a broken invariant aborts,
// so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/PageInput.h"
#include "fuzz/SourceViewInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckPageInput(data, size, [](const velmora::PageInput& page) {
    return velmora::CheckSourceViewInvariants(page.body, page.url, page.servedCharset,
                                              std::uint8_t(1u << page.shownOptionSet),
                                              std::uint8_t(1u << page.servedOptionSet));
  });
}
