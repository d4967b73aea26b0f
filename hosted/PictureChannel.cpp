/*
 * Checks and reads the JSON messages a page script sends about pictures. IsPlainShallowJson first
 * rejects any text with non-plain tokens or excess nesting; json-glib then parses it, and
 * ParsePictureMessage accepts only the expected shape. A message names page t and frame f and is
 * either a "parsed" notice or a list of URL and initiator pairs. Any deviation rejects the whole
 * message.
 */
#include "hosted/PictureChannel.h"

#include <json-glib/json-glib.h>

namespace velmora {

namespace {

// The text of `node` when it is a string of valid UTF-8 (an escaped lone surrogate is not).
std::optional<std::string> TextOf(JsonNode* node) {
  if (node == nullptr || !JSON_NODE_HOLDS_VALUE(node) ||
      json_node_get_value_type(node) != G_TYPE_STRING) {
    return std::nullopt;
  }
  const char* text = json_node_get_string(node);
  if (text == nullptr || !g_utf8_validate(text, -1, nullptr)) return std::nullopt;
  return std::string(text);
}

}  // namespace

// A single pass that tracks strings, so brackets inside quotes are not counted: in
// {"a":[1,{"b":"[["}]} the depth reaches 3 at the inner brace, and the [[ is ignored. Letters and
// digits pass, letting true, false, null and numbers with exponents through.
bool IsPlainShallowJson(std::string_view json, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        // Skipping the next character keeps \" from ending the string.
        ++i;  // the escaped character
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (!g_ascii_isalnum(c) &&
               std::string_view(" \t\n\r:,+-.").find(c) == std::string_view::npos) {
      // A comment or a quote other than '"': what it hides would not be counted.
      return false;
    }
  }
  return true;
}

std::optional<PictureMessage> ParsePictureMessage(std::string_view json) {
  constexpr int kMaxDepth = 8;  // a message nests two deep
  // The raw text is checked for UTF-8 here, and each string again in TextOf, since an escape can
  // unescape into invalid bytes.
  if (!g_utf8_validate(json.data(), static_cast<gssize>(json.size()), nullptr) ||
      !IsPlainShallowJson(json, kMaxDepth)) {
    return std::nullopt;
  }
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  if (!json_parser_load_from_data(parser, json.data(), static_cast<gssize>(json.size()), nullptr))
    return std::nullopt;
  JsonNode* root = json_parser_get_root(parser);
  if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root)) return std::nullopt;
  JsonObject* object = json_node_get_object(root);
  std::optional<std::string> page = TextOf(json_object_get_member(object, "t"));
  std::optional<std::string> frame = TextOf(json_object_get_member(object, "f"));
  if (!page || !frame) return std::nullopt;
  PictureMessage message{std::move(*page), std::move(*frame), false, {}};

  // When "parsed" is present it must be true, and "r" is then not read.
  if (JsonNode* parsed = json_object_get_member(object, "parsed")) {
    if (!JSON_NODE_HOLDS_VALUE(parsed) || json_node_get_value_type(parsed) != G_TYPE_BOOLEAN ||
        !json_node_get_boolean(parsed)) {
      return std::nullopt;
    }
    message.parsed = true;
    return message;
  }
  JsonNode* reports = json_object_get_member(object, "r");
  if (reports == nullptr || !JSON_NODE_HOLDS_ARRAY(reports)) return std::nullopt;
  JsonArray* list = json_node_get_array(reports);
  const guint length = json_array_get_length(list);
  // "r" alternates URL and initiator, so an odd length leaves half a pair; ["u1","i1","u2","i2"]
  // gives two origins.
  if (length % 2 != 0) return std::nullopt;
  message.origins.reserve(length / 2);
  for (guint i = 0; i < length; i += 2) {
    std::optional<std::string> url = TextOf(json_array_get_element(list, i));
    std::optional<std::string> initiator = TextOf(json_array_get_element(list, i + 1));
    if (!url || !initiator) return std::nullopt;
    message.origins.emplace_back(std::move(*url), std::move(*initiator));
  }
  return message;
}

}  // namespace velmora
