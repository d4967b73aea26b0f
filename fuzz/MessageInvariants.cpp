// The checker of the page-message readers, shared by their fuzz targets.
#include "fuzz/MessageInvariants.h"

#include <glib.h>

#include <cstdio>
#include <optional>

#include "hosted/PageRead.h"
#include "hosted/PictureChannel.h"

namespace velmora {

namespace {

// A JSON string literal of `text`: quote, backslash and control characters escaped, every other
// byte as it is (the readers decide what they make of bytes that are not UTF-8).
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendStrings(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    AppendString(out, texts[i]);
  }
  out += ']';
}

// Pairs as one flat array: [first, second, first, second, ...].
void AppendPairs(std::string& out, const std::vector<std::pair<std::string, std::string>>& pairs) {
  out += '[';
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out += ',';
    AppendString(out, pairs[i].first);
    out += ',';
    AppendString(out, pairs[i].second);
  }
  out += ']';
}

bool IsUtf8(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// One census record as the page-read script writes it.
void AppendRecord(std::string& out, const ImageElement& element) {
  out += "{\"t\":";
  AppendString(out, element.tag);
  out += ",\"u\":";
  AppendString(out, element.currentUrl);
  out += ",\"w\":" + std::to_string(element.naturalWidth);
  out += ",\"h\":" + std::to_string(element.naturalHeight);
  out += ",\"a\":";
  AppendPairs(out, element.attributes);
  out += ",\"s\":";
  AppendStrings(out, element.pictureSources);
  out += ",\"b\":";
  AppendString(out, element.computedBackground);
  out += ",\"f\":";
  AppendString(out, element.caption);
  out += '}';
}

std::string Written(const PageReadAnswer& answer) {
  std::string out = "{\"b\":";
  AppendString(out, answer.bodyHtml);
  out += ",\"u\":";
  AppendString(out, answer.baseUrl);
  out += ",\"c\":[";
  for (std::size_t i = 0; i < answer.imageElements.size(); ++i) {
    if (i > 0) out += ',';
    AppendRecord(out, answer.imageElements[i]);
  }
  out += "],\"g\":";
  AppendStrings(out, answer.generatedUrls);
  if (answer.hiddenMarkup) {
    out += ",\"h\":";
    AppendString(out, *answer.hiddenMarkup);
  }
  out += ",\"l\":";
  AppendString(out, answer.licence);
  out += '}';
  return out;
}

std::string CheckAnswerValues(const PageReadAnswer& answer) {
  bool utf8 = IsUtf8(answer.bodyHtml) && IsUtf8(answer.baseUrl) &&
              IsUtf8(answer.hiddenMarkup.value_or("")) && IsUtf8(answer.licence);
  for (const std::string& url : answer.generatedUrls) utf8 = utf8 && IsUtf8(url);
  for (const ImageElement& element : answer.imageElements) {
    for (const int size : {element.naturalWidth, element.naturalHeight}) {
      if (size < 0 || size >= (1 << 30)) return "a size out of bounds: " + std::to_string(size);
    }
    utf8 = utf8 && IsUtf8(element.tag) && IsUtf8(element.currentUrl) &&
           IsUtf8(element.computedBackground) && IsUtf8(element.caption);
    for (const auto& [name, value] : element.attributes)
      utf8 = utf8 && IsUtf8(name) && IsUtf8(value);
    for (const std::string& sources : element.pictureSources) utf8 = utf8 && IsUtf8(sources);
  }
  return utf8 ? "" : "a string of the answer is not valid UTF-8";
}

std::string Written(const PictureMessage& message) {
  std::string out = "{\"t\":";
  AppendString(out, message.page);
  out += ",\"f\":";
  AppendString(out, message.frame);
  if (message.parsed) return out + ",\"parsed\":true}";
  out += ",\"r\":";
  AppendPairs(out, message.origins);
  return out + "}";
}

// `written` (what `read` gave, written back) read again and written once more: the same text, so
// the same value.
template <typename Read>
std::string CheckReadsBack(const std::string& written, Read read, const std::string& what) {
  const auto again = read(written);
  if (!again) return what + " written back is not read: " + written.substr(0, 200);
  if (Written(*again) != written)
    return what + " written back reads differently: " + written.substr(0, 200);
  return "";
}

}  // namespace

std::string CheckPageReadInvariants(std::string_view json) {
  const std::optional<PageReadAnswer> answer = ParsePageRead(json);
  if (!answer) return "";
  if (std::string problem = CheckAnswerValues(*answer); !problem.empty()) return problem;
  return CheckReadsBack(Written(*answer), ParsePageRead, "the answer");
}

std::string CheckPictureMessageInvariants(std::string_view json) {
  const std::optional<PictureMessage> message = ParsePictureMessage(json);
  if (!message) return "";
  bool utf8 = IsUtf8(message->page) && IsUtf8(message->frame);
  for (const auto& [url, initiator] : message->origins)
    utf8 = utf8 && IsUtf8(url) && IsUtf8(initiator);
  if (!utf8) return "a string of the message is not valid UTF-8";
  if (message->parsed && !message->origins.empty()) return "a parsed message carries reports";
  return CheckReadsBack(Written(*message), ParsePictureMessage, "the message");
}

}  // namespace velmora
