#include "fuzz/PageInput.h"

#include <cstdio>
#include <cstdlib>

namespace velmora {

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

std::optional<PageInput> ReadPageInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = static_cast<std::uint8_t>(input[0]);
  const auto last = static_cast<std::uint8_t>(input.back());
  std::string_view body = input.substr(1);
  PageInput page;
  if (const std::size_t selector = first % (kUrlFromInput + 1); selector == kUrlFromInput) {
    const std::size_t lineEnd = body.find('\n');
    if (lineEnd == std::string_view::npos || lineEnd > kMaxUrlFromInput) return std::nullopt;
    page.url = body.substr(0, lineEnd);
    body.remove_prefix(lineEnd + 1);
  } else {
    page.url = kPageUrls[selector];
  }
  page.body = body;
  page.servedCharset = kServedCharsets[(first >> 3) % std::size(kServedCharsets)];
  page.shownOptionSet = last & 7;
  page.servedOptionSet = (last >> 3) & 7;
  return page;
}

int CheckPageInput(const std::uint8_t* data, std::size_t size,
                   const std::function<std::string(const PageInput&)>& check) {
  const std::optional<PageInput> page = ReadPageInput(data, size);
  if (!page) return 0;
  const std::string failure = check(*page);
  if (!failure.empty()) {
    std::fprintf(stderr, "\n*** invariant broken: %s\n*** page URL: \"%.*s\", served as \"%.*s\"\n",
                 failure.c_str(), static_cast<int>(page->url.size()), page->url.data(),
                 static_cast<int>(page->servedCharset.size()), page->servedCharset.data());
    std::abort();
  }
  return 0;
}

}  // namespace velmora
