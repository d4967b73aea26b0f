// The picture channel: what the frames of a page report through hosted/picture-origins.js, one
// JSON message at a time, read into a typed message. The text comes from the page's frames, which
// may be of any origin, so anything that is not exactly what the script sends is no message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// One report of a frame: {t, f, parsed: true} or {t, f, r: [url, initiator, ...]}.
struct PictureMessage {
  std::string page;     // t: the page's URL when the top frame sent it, else ""
  std::string frame;    // f: the URL of the frame that sent it, "" for the page itself
  bool parsed = false;  // the page's document has been parsed
  // The resources the frame loaded and what asked for each ("img", "css", ""): (url, initiator).
  std::vector<std::pair<std::string, std::string>> origins;
};

// The message `json` holds; nothing when it is not valid UTF-8 JSON, not an object, lacks the
// strings "t" and "f", has neither `"parsed": true` nor "r", or has an "r" that is not an array
// of strings in pairs.
std::optional<PictureMessage> ParsePictureMessage(std::string_view json);

// Whether `json` may be handed to json-glib: outside its strings it holds nothing but what JSON
// allows there, and it nests arrays and objects at most `maxDepth` deep. json-glib descends into
// each level on the stack, so a deep enough text would overflow it; and it also reads comments
// and single-quoted strings, which could hide the brackets from this count. For the readers of
// the page's messages, before they parse.
bool IsPlainShallowJson(std::string_view json, int maxDepth);

}  // namespace velmora
