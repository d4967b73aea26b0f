// How the fuzz targets over plain text (the rich-text reader, the page-message readers) report a
// broken invariant: the input is the text itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace velmora {

// Runs `check` on the input as text; a message from it is printed and the program aborts, so that
// the fuzzer keeps the input as a crash. For LLVMFuzzerTestOneInput.
inline int CheckTextInput(const std::uint8_t* data, std::size_t size,
                          std::string (*check)(std::string_view)) {
  const std::string failure = check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "\n*** invariant broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace velmora
