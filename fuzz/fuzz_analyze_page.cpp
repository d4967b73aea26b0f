// libFuzzer target: the whole page analysis on arbitrary bytes, with every invariant of the
// analysis checked after each input (see AnalysisInvariants.h); a broken invariant aborts, so the
// fuzzer keeps the input as a crash.
//
// Input: the first byte picks the page URL by its value modulo 8 (the seed files start with a
// digit '0'..'7' for readability); with 7 the URL is the rest of the first line. The remaining
// bytes are the body HTML. Hosted pages, pages without a base (about:blank, empty) and odd bases
// all reach the reference resolver this way. The first byte's upper bits, divided by 8 modulo 16,
// pick the charset that the transport names for the same bytes served (6, the seeds' '0'..'7':
// none).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/AnalysisInvariants.h"
#include "fuzz/PictureChoiceInvariants.h"

namespace {

constexpr std::string_view kPageUrls[] = {
    "https://www.tarnwick.example/gallery/2023/page.html",
    "http://members.tarnwick.example/~ann/photos/index.htm",
    "file:///home/ann/Saved%20Pages/page.html",
    "about:blank",
    "",
    "https://ann:secret@Example.COM:8443/a/b/?q=1#top",
    "ftp://ftp.example.org/pub/pictures/",
};
constexpr std::size_t kUrlFromInput = std::size(kPageUrls);  // selector 7
constexpr std::size_t kMaxUrlFromInput = 512;

constexpr std::string_view kServedCharsets[] = {
    "utf-8",
    "windows-1252",
    "shift_jis",
    "utf-16le",
    "text/html; charset=ISO-8859-2",
    "euc-kr",
    "",
    "gb18030",
    "UTF-16BE",
    "iso-2022-jp",
    "big5",
    "euc-jp",
    "koi8-r",
    "bogus",
    "windows-1251",
    "latin1",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t selector = static_cast<std::uint8_t>(input[0]) % (kUrlFromInput + 1);
  std::string_view body = input.substr(1);
  std::string_view url;
  if (selector == kUrlFromInput) {
    const std::size_t lineEnd = body.find('\n');
    if (lineEnd == std::string_view::npos || lineEnd > kMaxUrlFromInput) return 0;
    url = body.substr(0, lineEnd);
    body.remove_prefix(lineEnd + 1);
  } else {
    url = kPageUrls[selector];
  }

  const std::string_view charset =
      kServedCharsets[(static_cast<std::uint8_t>(input[0]) >> 3) % std::size(kServedCharsets)];
  std::string failure =
      velmora::CheckAnalysisInvariants(std::string(body), std::string(url), charset);
  if (failure.empty()) {
    failure = velmora::CheckPictureChoiceInvariants(std::string(body), std::string(url));
  }
  if (!failure.empty()) {
    std::fprintf(stderr, "\n*** invariant broken: %s\n*** page URL: \"%.*s\", served as \"%.*s\"\n",
                 failure.c_str(), static_cast<int>(url.size()), url.data(),
                 static_cast<int>(charset.size()), charset.data());
    std::abort();
  }
  return 0;
}
