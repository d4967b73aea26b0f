// libFuzzer target: the next page, the photo page links and a small walk over pages made of
// arbitrary bytes (PageInput.h says how they make a page; the last byte also picks the walk's
// choices), with every invariant of PageWalkInvariants.h checked after each input; a broken
// invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/PageInput.h"
#include "fuzz/PageWalkInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return velmora::CheckPageInput(data, size, [](const velmora::PageInput& page) {
    return velmora::CheckPageWalkInvariants(page.body, page.url,
                                            static_cast<unsigned>(page.shownOptionSet));
  });
}
