// The read of a finished page: the script (hosted/page-read.js, compiled in) that returns the
// body's outerHTML, the document's base URI, the image census, the URLs a style sheet's `content`
// draws, the markup the census cannot see and the page's licence, as one JSON text; and the
// reader of that text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ImageCensus.h"

namespace velmora {

extern const char* const kPageReadScript;
// Runs at the start of every frame and reports what asked for each resource (picture-origins.js).
extern const char* const kPictureOriginsScript;

// What a read of a page brought back.
struct PageReadAnswer {
  std::string bodyHtml;  // "" when the page has no HTML body
  std::string baseUrl;
  std::vector<ImageElement> imageElements;
  std::vector<std::string> generatedUrls;
  // The outerHTML of the page's <noscript>s and <template>s; nothing when the census failed.
  std::optional<std::string> hiddenMarkup;
  // The absolute address of the page's first rel="license" link; "" when it has none.
  std::string licence{};
};

// The answer of kPageReadScript. Nothing when the text is not a JSON object whose body and base
// URI are strings, when it is more than plain JSON (comments, single quotes) or when it nests
// deeper than 16 levels (the script's answer nests four); within it, a census record that is not
// what the script writes is skipped, a member of the wrong type reads as empty (a size as 0), and a
// generated URL that is no string is left out. Every string of the answer is valid UTF-8: an
// escaped lone surrogate reads as U+FFFD.
std::optional<PageReadAnswer> ParsePageRead(std::string_view json);

}  // namespace velmora
