#include "hosted/PageRead.h"

#include <json-glib/json-glib.h>

#include <string>

namespace velmora {

namespace {

std::string Text(const gchar* text) {
  return text ? text : "";
}

bool IsString(JsonNode* node) {
  return node && JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING;
}

std::string Member(JsonObject* object, const char* name) {
  JsonNode* node = json_object_get_member(object, name);
  return IsString(node) ? Text(json_node_get_string(node)) : "";
}

JsonArray* ArrayMember(JsonObject* object, const char* name) {
  JsonNode* member = json_object_get_member(object, name);
  return member && JSON_NODE_HOLDS_ARRAY(member) ? json_node_get_array(member) : nullptr;
}

// The strings of an array member; what is not a string is "" (`keepOthers`) or left out.
std::vector<std::string> StringArray(JsonObject* object, const char* name, bool keepOthers) {
  std::vector<std::string> out;
  JsonArray* array = ArrayMember(object, name);
  const guint length = array ? json_array_get_length(array) : 0;
  for (guint i = 0; i < length; ++i) {
    JsonNode* node = json_array_get_element(array, i);
    if (IsString(node)) {
      out.push_back(Text(json_node_get_string(node)));
    } else if (keepOthers) {
      out.emplace_back();
    }
  }
  return out;
}

int Size(JsonObject* object, const char* name) {
  const gint64 value = json_object_get_int_member_with_default(object, name, 0);
  return value > 0 && value < (1 << 30) ? static_cast<int>(value) : 0;
}

// One census record: {t, u, w, h, a: [name, value, ...], s: [srcset, ...], b}.
ImageElement Element(JsonObject* record) {
  ImageElement element;
  element.tag = Member(record, "t");
  element.currentUrl = Member(record, "u");
  element.naturalWidth = Size(record, "w");
  element.naturalHeight = Size(record, "h");
  element.computedBackground = Member(record, "b");
  element.pictureSources = StringArray(record, "s", true);
  std::vector<std::string> attributes = StringArray(record, "a", true);
  for (std::size_t a = 0; a + 1 < attributes.size(); a += 2) {
    // The DOM gives HTML attribute names in lower case already.
    element.attributes.emplace_back(std::move(attributes[a]), std::move(attributes[a + 1]));
  }
  return element;
}

}  // namespace

std::optional<PageReadAnswer> ParsePageRead(std::string_view json) {
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  if (!json_parser_load_from_data(parser, json.data(), static_cast<gssize>(json.size()), nullptr))
    return std::nullopt;
  JsonNode* root = json_parser_get_root(parser);
  if (!root || !JSON_NODE_HOLDS_OBJECT(root)) return std::nullopt;
  JsonObject* read = json_node_get_object(root);
  if (!IsString(json_object_get_member(read, "b")) || !IsString(json_object_get_member(read, "u")))
    return std::nullopt;
  PageReadAnswer answer;
  answer.bodyHtml = Member(read, "b");
  answer.baseUrl = Member(read, "u");
  JsonArray* records = ArrayMember(read, "c");
  const guint count = records ? json_array_get_length(records) : 0;
  answer.imageElements.reserve(count);
  for (guint i = 0; i < count; ++i) {
    JsonNode* node = json_array_get_element(records, i);
    if (JSON_NODE_HOLDS_OBJECT(node))
      answer.imageElements.push_back(Element(json_node_get_object(node)));
  }
  answer.generatedUrls = StringArray(read, "g", false);
  if (IsString(json_object_get_member(read, "h"))) answer.hiddenMarkup = Member(read, "h");
  return answer;
}

}  // namespace velmora
