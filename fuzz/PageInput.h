// What the page fuzz targets make of their input bytes, and how they report a broken invariant.
//
// The first byte picks the page URL by its value modulo 8 (the seed files start with a digit
// '0'..'7' for readability); with 7 the URL is the rest of the first line. The remaining bytes
// are the body HTML. Hosted pages, pages without a base (about:blank, empty) and odd bases all
// reach the reference resolver this way. The first byte's upper bits, divided by 8 modulo 16,
// pick the charset that the transport names for the same bytes served (6, the seeds' '0'..'7':
// none). The last byte picks the option sets of the source views: bits 0-2 the view as shown,
// bits 3-5 the view as served (SourceViewInvariants.h numbers them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct PageInput {
  std::string body;
  std::string url;
  std::string_view servedCharset;
  std::size_t shownOptionSet = 0;
  std::size_t servedOptionSet = 0;
};

// The page the input stands for, or nothing for an input that names none (empty, or a URL line
// that never ends or is longer than 512 bytes).
std::optional<PageInput> ReadPageInput(const std::uint8_t* data, std::size_t size);

// Runs `check` on the page of the input; a message from it is printed with the page's URL and
// charset, and the program aborts, so that the fuzzer keeps the input as a crash. For
// LLVMFuzzerTestOneInput.
int CheckPageInput(const std::uint8_t* data, std::size_t size,
                   const std::function<std::string(const PageInput&)>& check);

}  // namespace velmora
