#include "hosted/PageRead.h"

#include <json-glib/json-glib.h>

#include <optional>
#include <string>

#include "hosted/PictureChannel.h"

namespace velmora {

namespace {

// A string of the answer, made valid UTF-8: json-glib reads some escapes the script never writes
// ("\200", a cut "\u") into bytes that are not UTF-8; each such byte reads as U+FFFD.
std::string Text(const gchar* text) {
  if (!text) return "";
  if (g_utf8_validate(text, -1, nullptr)) return text;
  g_autofree gchar* valid = g_utf8_make_valid(text, -1);
  return valid;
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

// One census record: {t, u, w, h, a: [name, value, ...], s: [srcset, ...], b, f}.
ImageElement Element(JsonObject* record) {
  ImageElement element;
  element.tag = Member(record, "t");
  element.currentUrl = Member(record, "u");
  element.naturalWidth = Size(record, "w");
  element.naturalHeight = Size(record, "h");
  element.computedBackground = Member(record, "b");
  element.caption = Member(record, "f");
  element.pictureSources = StringArray(record, "s", true);
  std::vector<std::string> attributes = StringArray(record, "a", true);
  for (std::size_t a = 0; a + 1 < attributes.size(); a += 2) {
    // The DOM gives HTML attribute names in lower case already.
    element.attributes.emplace_back(std::move(attributes[a]), std::move(attributes[a + 1]));
  }
  return element;
}

// The UTF-16 code unit of the escape "\uXXXX" at `at`, or nothing when there is none.
std::optional<unsigned> EscapedUnit(std::string_view json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = g_ascii_xdigit_value(json[i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return unit;
}

bool IsHighSurrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The text with each escaped lone surrogate ("\ud800" without its pair) written as "\ufffd";
// nothing when it has none. A page's text can hold lone surrogates (a script writes any UTF-16)
// and the script's JSON.stringify escapes them so; json-glib refuses most of them, which would
// lose the whole read, and turns the others into bytes that are not UTF-8. The engine itself
// reads each as U+FFFD when it makes UTF-8 of a string.
std::optional<std::string> WithLoneSurrogatesReplaced(std::string_view json) {
  std::optional<std::string> out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\') continue;
    const std::optional<unsigned> unit = EscapedUnit(json, i);
    if (!unit) {
      ++i;  // the escaped character
      continue;
    }
    if (IsHighSurrogate(*unit)) {
      const std::optional<unsigned> next = EscapedUnit(json, i + 6);
      if (next && IsLowSurrogate(*next)) {
        i += 11;  // the pair
        continue;
      }
    } else if (!IsLowSurrogate(*unit)) {
      i += 5;
      continue;
    }
    if (!out) out.emplace().reserve(json.size());
    out->append(json.substr(copied, i - copied)).append("\\ufffd");
    copied = i + 6;
    i += 5;
  }
  if (out) out->append(json.substr(copied));
  return out;
}

}  // namespace

std::optional<PageReadAnswer> ParsePageRead(std::string_view json) {
  constexpr int kMaxDepth = 16;  // the script's answer nests four deep
  if (!IsPlainShallowJson(json, kMaxDepth)) return std::nullopt;
  const std::optional<std::string> replaced = WithLoneSurrogatesReplaced(json);
  if (replaced) json = *replaced;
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
  answer.licence = Member(read, "l");
  return answer;
}

}  // namespace velmora
