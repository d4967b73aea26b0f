#include "common/SessionFile.h"

#include <glib.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "common/ReplaceFile.h"
#include "common/SetAside.h"
#include "common/XdgFolders.h"

namespace velmora {

namespace {

// The one layout this program writes.
constexpr gint64 kLayout = 1;

constexpr const char* kLayoutMember = "session";
constexpr const char* kRunningMember = "running";
constexpr const char* kWindowsMember = "windows";
constexpr const char* kAddressMember = "address";
constexpr const char* kTitleMember = "title";
constexpr const char* kStateMember = "state";

// Whether `text` is base64 as GLib writes it: the standard alphabet in groups of four, "=" only
// as the padding of the last group. GLib's decoder skips what it does not know, so a damaged
// text would otherwise come back as other bytes.
bool IsBase64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const char c = text[i];
    if (!g_ascii_isalnum(c) && c != '+' && c != '/') return false;
  }
  return true;
}

std::size_t DecodedSize(std::string_view base64) {
  const std::size_t padding = base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0;
  return base64.size() / 4 * 3 - padding;
}

std::string Base64(std::string_view bytes) {
  if (bytes.empty()) return {};
  g_autofree gchar* text =
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return text;
}

// The decoding of text that IsBase64 accepted.
std::string FromBase64(const std::string& text) {
  if (text.empty()) return {};
  gsize size = 0;
  g_autofree guchar* bytes = g_base64_decode(text.c_str(), &size);
  return {reinterpret_cast<const char*>(bytes), size};
}

// The member `name` of `object` as a string no longer than `limit`; nothing when it is missing,
// of another type, or longer.
std::optional<std::string> StringMember(JsonObject* object, const char* name, std::size_t limit,
                                        std::string& why) {
  JsonNode* node = json_object_get_member(object, name);
  if (node == nullptr || !JSON_NODE_HOLDS_VALUE(node) ||
      json_node_get_value_type(node) != G_TYPE_STRING) {
    why = std::string("\"") + name + "\" is missing or not a text";
    return std::nullopt;
  }
  const char* text = json_node_get_string(node);
  const std::size_t size = std::strlen(text);
  // An escaped lone surrogate ("\ud800") comes out as bytes that are no UTF-8.
  if (!g_utf8_validate(text, static_cast<gssize>(size), nullptr)) {
    why = std::string("\"") + name + "\" is not text";
    return std::nullopt;
  }
  if (size > limit) {
    why = std::string("\"") + name + "\" is too long (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  return std::string(text, size);
}

// Whether `object` has only the members named.
bool OnlyMembers(JsonObject* object, std::initializer_list<std::string_view> names,
                 std::string& why) {
  g_autoptr(GList) members = json_object_get_members(object);
  for (GList* member = members; member != nullptr; member = member->next) {
    const std::string_view name = static_cast<const char*>(member->data);
    bool known = false;
    for (std::string_view expected : names) known = known || name == expected;
    if (!known) {
      why = "unknown field \"" + std::string(name) + "\"";
      return false;
    }
  }
  return true;
}

std::optional<SessionWindow> ParseWindow(JsonNode* node, std::string& why) {
  if (!JSON_NODE_HOLDS_OBJECT(node)) {
    why = "a window is not an object";
    return std::nullopt;
  }
  JsonObject* object = json_node_get_object(node);
  if (!OnlyMembers(object, {kAddressMember, kTitleMember, kStateMember}, why)) return std::nullopt;
  auto address = StringMember(object, kAddressMember, kMaxSessionAddressBytes, why);
  if (!address) return std::nullopt;
  auto title = StringMember(object, kTitleMember, kMaxSessionTitleBytes, why);
  if (!title) return std::nullopt;
  auto state = StringMember(object, kStateMember, (kMaxSessionStateBytes + 2) / 3 * 4, why);
  if (!state) return std::nullopt;
  if (!IsBase64(*state) || DecodedSize(*state) > kMaxSessionStateBytes) {
    why = "a window's state is not base64 of at most " + std::to_string(kMaxSessionStateBytes) +
          " bytes";
    return std::nullopt;
  }
  return SessionWindow{std::move(*address), std::move(*title), FromBase64(*state)};
}

// `text` as valid UTF-8 of at most `limit` bytes, cut at a character's start: what is written is
// always what a read takes back.
std::string Fit(const std::string& text, std::size_t limit) {
  g_autofree gchar* valid = g_utf8_make_valid(text.c_str(), -1);
  std::string fit(valid);
  if (fit.size() <= limit) return fit;
  const char* end = g_utf8_find_prev_char(fit.c_str(), fit.c_str() + limit + 1);
  fit.resize(end != nullptr ? static_cast<std::size_t>(end - fit.c_str()) : 0);
  return fit;
}

}  // namespace

std::string SessionText(const Session& session) {
  g_autoptr(JsonBuilder) builder = json_builder_new();
  json_builder_begin_object(builder);
  json_builder_set_member_name(builder, kLayoutMember);
  json_builder_add_int_value(builder, kLayout);
  json_builder_set_member_name(builder, kRunningMember);
  json_builder_add_boolean_value(builder, session.running);
  json_builder_set_member_name(builder, kWindowsMember);
  json_builder_begin_array(builder);
  // Beyond the limits of a read: the windows after the first kMaxSessionWindows are left out, a
  // title is cut, an address that would be cut (a huge data: address) is left empty, and so is a
  // state that is too large.
  const std::size_t count = std::min(session.windows.size(), kMaxSessionWindows);
  for (const SessionWindow& window : std::span(session.windows).first(count)) {
    const std::string address = Fit(window.address, std::string::npos);
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, kAddressMember);
    json_builder_add_string_value(builder,
                                  address.size() <= kMaxSessionAddressBytes ? address.c_str() : "");
    json_builder_set_member_name(builder, kTitleMember);
    json_builder_add_string_value(builder, Fit(window.title, kMaxSessionTitleBytes).c_str());
    json_builder_set_member_name(builder, kStateMember);
    json_builder_add_string_value(
        builder, window.state.size() <= kMaxSessionStateBytes ? Base64(window.state).c_str() : "");
    json_builder_end_object(builder);
  }
  json_builder_end_array(builder);
  json_builder_end_object(builder);
  g_autoptr(JsonNode) root = json_builder_get_root(builder);
  g_autoptr(JsonGenerator) generator = json_generator_new();
  json_generator_set_root(generator, root);
  g_autofree gchar* text = json_generator_to_data(generator, nullptr);
  return std::string(text) + "\n";
}

std::optional<Session> ParseSession(std::string_view text, std::string& why) {
  if (text.size() > kMaxSessionFileBytes) {
    why = "it is too large (" + std::to_string(text.size()) + " bytes)";
    return std::nullopt;
  }
  // The parser reads up to a NUL byte, and assumes UTF-8.
  if (text.find('\0') != std::string_view::npos ||
      !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    why = "it is not text";
    return std::nullopt;
  }
  g_autoptr(JsonParser) parser = json_parser_new_immutable();
  g_autoptr(GError) error = nullptr;
  if (!json_parser_load_from_data(parser, text.data(), static_cast<gssize>(text.size()), &error)) {
    why = std::string("it is not JSON: ") + error->message;
    return std::nullopt;
  }
  JsonNode* root = json_parser_get_root(parser);
  if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root)) {
    why = "it is not an object";
    return std::nullopt;
  }
  JsonObject* object = json_node_get_object(root);
  if (!OnlyMembers(object, {kLayoutMember, kRunningMember, kWindowsMember}, why)) {
    return std::nullopt;
  }
  JsonNode* layout = json_object_get_member(object, kLayoutMember);
  if (layout == nullptr || !JSON_NODE_HOLDS_VALUE(layout) ||
      json_node_get_value_type(layout) != G_TYPE_INT64 || json_node_get_int(layout) != kLayout) {
    why = "it is not a session of this program";
    return std::nullopt;
  }
  JsonNode* running = json_object_get_member(object, kRunningMember);
  if (running == nullptr || !JSON_NODE_HOLDS_VALUE(running) ||
      json_node_get_value_type(running) != G_TYPE_BOOLEAN) {
    why = "\"running\" is missing or not true or false";
    return std::nullopt;
  }
  JsonNode* windows = json_object_get_member(object, kWindowsMember);
  if (windows == nullptr || !JSON_NODE_HOLDS_ARRAY(windows)) {
    why = "\"windows\" is missing or not a list";
    return std::nullopt;
  }
  JsonArray* list = json_node_get_array(windows);
  const guint count = json_array_get_length(list);
  if (count > kMaxSessionWindows) {
    why = "it lists " + std::to_string(count) + " windows";
    return std::nullopt;
  }
  Session session;
  session.running = json_node_get_boolean(running) != FALSE;
  for (guint i = 0; i < count; ++i) {
    auto window = ParseWindow(json_array_get_element(list, i), why);
    if (!window) return std::nullopt;
    session.windows.push_back(std::move(*window));
  }
  return session;
}

std::filesystem::path SessionFile::UserFile() {
  return UserFolder(XdgFolder::kData) / "Velmora" / "session.json";
}

Session SessionFile::Read() {
  note_.clear();
  std::error_code error;
  const auto status = std::filesystem::symlink_status(file_, error);
  if (!std::filesystem::exists(status)) return {};
  // A folder or a device where the file should be is not ours to move, nor to replace.
  if (!std::filesystem::is_regular_file(status)) {
    note_ = "The pages of last time are not kept: " + file_.string() + " is not a file.";
    keepsDamaged_ = true;
    return {};
  }
  std::string why;
  std::optional<Session> session;
  const auto size = std::filesystem::file_size(file_, error);
  if (!error && size > kMaxSessionFileBytes) {
    why = "it is too large (" + std::to_string(size) + " bytes)";
  } else {
    g_autofree gchar* text = nullptr;
    gsize length = 0;
    g_autoptr(GError) failure = nullptr;
    if (!g_file_get_contents(file_.c_str(), &text, &length, &failure)) {
      // What cannot be read is not replaced either: it may be sound.
      note_ = std::string("The pages of last time could not be read: ") + failure->message;
      keepsDamaged_ = true;
      return {};
    }
    session = ParseSession(std::string_view(text, length), why);
  }
  if (session) return *std::move(session);

  error.clear();
  std::filesystem::path aside = MoveAside(file_, error);
  if (error) {
    keepsDamaged_ = true;
    note_ = "The pages of last time could not be read (" + why + "), and " + file_.string() +
            " cannot be moved aside: " + error.message() + "; the pages of this run are not kept.";
  } else if (!aside.empty()) {
    setAside_ = std::move(aside);
    note_ = "The pages of last time could not be read (" + why + "); the file was kept as " +
            setAside_.string() + ".";
  }
  return {};
}

std::error_code SessionFile::Write(const Session& session) {
  if (keepsDamaged_) return std::make_error_code(std::errc::file_exists);
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (error) return error;
  return ReplaceFile(file_, SessionText(session));
}

}  // namespace velmora
