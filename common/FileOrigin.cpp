/*
 * Writes a saved file's origin and referrer addresses onto it as extended attributes through GIO,
 * skipping empty and data: values.
 */
#include "common/FileOrigin.h"

#include <gio/gio.h>

#include <string>

namespace velmora {

namespace {

// GIO's xattr:: namespace is the file's user. attributes.
constexpr const char* kOriginAttribute = "xattr::xdg.origin.url";
constexpr const char* kReferrerAttribute = "xattr::xdg.referrer.url";

bool IsDataAddress(std::string_view url) {
  // The scheme match ignores case, so "DATA:,x" counts; anything shorter than five bytes never
  // does.
  return url.size() >= 5 && g_ascii_strncasecmp(url.data(), "data:", 5) == 0;
}

bool SetAttribute(GFile* file, const char* attribute, std::string_view value) {
  // Nothing to write counts as success, so a skipped mark never makes MarkFileOrigin return false.
  if (value.empty() || IsDataAddress(value)) return true;
  const std::string text(value);
  return g_file_set_attribute_string(file, attribute, text.c_str(), G_FILE_QUERY_INFO_NONE, nullptr,
                                     nullptr) != FALSE;
}

}  // namespace

bool MarkFileOrigin(const std::filesystem::path& file, std::string_view origin,
                    std::string_view page) {
  g_autoptr(GFile) target = g_file_new_for_path(file.c_str());
  const bool origined = SetAttribute(target, kOriginAttribute, origin);
  // The referrer is written even when the origin failed, since origined was taken first.
  return SetAttribute(target, kReferrerAttribute, page) && origined;
}

}  // namespace velmora
