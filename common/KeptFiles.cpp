/*
 * Turns a server's suggested name, a URL or a data: URL into a file name and bytes, and places
 * files in a folder without overwriting anything. A transfer gets a hidden temporary file from
 * MakeTemporaryFile, writes into it, and MoveIntoPlace then renames it to the first free
 * NumberedName candidate. KeepBytes runs that sequence for bytes already in memory and removes the
 * temporary file when any step fails.
 */
#include "common/KeptFiles.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/ReplaceFile.h"

namespace velmora {

namespace {

// When a long name is cut, an extension longer than this is dropped rather than kept.
constexpr std::size_t kMaxExtensionBytes = 16;
// After this many taken candidates, from "name" to "name (9999)", MoveIntoPlace gives up with
// file_exists.
constexpr int kMaxNumberedNames = 10000;

// The extension of a name, dot included ("" when none: a leading dot starts no extension).
std::size_t ExtensionStart(std::string_view name) {
  // For example, "archive.tar.gz" gives ".gz", while ".bashrc" and "README" give no extension.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

bool IsControl(gunichar c) {
  // Covers the C0 controls, DEL and the C1 controls.
  return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Cuts `text` to at most `bytes` bytes without splitting a character.
std::string_view CutUtf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

std::string Trim(std::string_view text) {
  const auto outer = [](char c) { return c == '.' || c == ' '; };
  while (!text.empty() && outer(text.front())) text.remove_prefix(1);
  while (!text.empty() && outer(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::filesystem::path DefaultDownloadFolder() {
  const std::filesystem::path home = g_get_home_dir();
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special != nullptr && *special != '\0') {
    const std::filesystem::path folder = std::filesystem::path(special).lexically_normal();
    // A configured folder equal to home is rejected whether or not it ends in "/", because
    // "/home/u" and "/home/u/" normalize to different paths.
    if (folder.is_absolute() && folder != home.lexically_normal() &&
        folder != (home / "").lexically_normal()) {
      return folder;
    }
  }
  return home / "Downloads";
}

std::string SafeFileName(std::string_view raw, std::string_view fallback) {
  if (const std::size_t slash = raw.find_last_of("/\\"); slash != std::string_view::npos) {
    raw.remove_prefix(slash + 1);
  }
  gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
  std::string clean;
  for (const gchar* p = valid; *p != '\0';) {
    const gchar* next = g_utf8_next_char(p);
    if (!IsControl(g_utf8_get_char(p))) clean.append(p, static_cast<std::size_t>(next - p));
    p = next;
  }
  g_free(valid);
  // Control characters are removed before trimming, so none can hide a leading dot from Trim. For
  // example, "x\\..name. " becomes "name".
  clean = Trim(clean);
  if (clean.size() > kMaxKeptNameBytes) {
    std::string_view name = clean;
    std::string_view extension = name.substr(ExtensionStart(name));
    if (extension.size() > kMaxExtensionBytes) extension = {};
    // The cut keeps room for the extension. For example, a 250-byte name ending in ".pdf" keeps
    // its first 196 bytes plus ".pdf", which is 200 bytes. The second Trim removes a dot or blank
    // that the cut may leave at the end.
    const std::string_view stem = CutUtf8(name, kMaxKeptNameBytes - extension.size());
    clean = Trim(std::string(stem) + std::string(extension));
  }
  return clean.empty() ? std::string(fallback) : clean;
}

std::string FileNameOfUri(std::string_view uri) {
  GUri* parsed =
      g_uri_parse(std::string(uri).c_str(),
                  static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (parsed == nullptr) return "";
  std::string name;
  if (g_ascii_strcasecmp(g_uri_get_scheme(parsed), "data") != 0) {
    const std::string_view path = g_uri_get_path(parsed);
    // When the path has no "/", rfind returns npos, and npos + 1 wraps to 0, so the whole path is
    // the segment.
    const std::string_view segment = path.substr(path.rfind('/') + 1);
    // A segment whose escapes would make a "/" or a NUL keeps them escaped.
    gchar* decoded = g_uri_unescape_segment(segment.data(), segment.data() + segment.size(), "/");
    name = decoded != nullptr ? decoded : std::string(segment);
    g_free(decoded);
  }
  g_uri_unref(parsed);
  return name;
}

std::string NumberedName(std::string_view name, int n) {
  if (n == 0) return std::string(name);
  const std::size_t split = ExtensionStart(name);
  // For example, ("photo.jpg", 2) gives "photo (2).jpg" and (".bashrc", 1) gives ".bashrc (1)".
  return std::string(name.substr(0, split)) + " (" + std::to_string(n) + ")" +
         std::string(name.substr(split));
}

std::optional<DataUri> DecodeDataUri(std::string_view uri) {
  constexpr std::string_view kScheme = "data:";
  if (uri.size() < kScheme.size() ||
      g_ascii_strncasecmp(uri.data(), kScheme.data(), kScheme.size()) != 0) {
    return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view header = uri.substr(0, comma);
  const std::string_view payload = uri.substr(comma + 1);

  constexpr std::string_view kBase64 = ";base64";
  bool base64 = false;
  // ";base64" must end the header, so "text/plain;base64;charset=x" is treated as plain text.
  if (header.size() >= kBase64.size() &&
      g_ascii_strncasecmp(header.data() + header.size() - kBase64.size(), kBase64.data(),
                          kBase64.size()) == 0) {
    base64 = true;
    header.remove_suffix(kBase64.size());
  }
  DataUri out;
  const std::string_view type = header.substr(0, header.find(';'));
  // Only the part before the first ';' is the type. For example, "text/html;charset=utf-8" gives
  // "text/html", and a header without '/' falls back to text/plain.
  out.contentType = type.find('/') != std::string_view::npos ? std::string(type) : "text/plain";

  GBytes* bytes =
      g_uri_unescape_bytes(payload.data(), static_cast<gssize>(payload.size()), nullptr, nullptr);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  if (!base64) {
    out.bytes = std::move(text);
    return out;
  }
  std::erase_if(text, [](char c) { return g_ascii_isspace(c); });
  // g_base64_decode reports no error, so the alphabet is checked first and anything else makes the
  // URL malformed.
  for (const char c : text) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '/' && c != '=') return std::nullopt;
  }
  gsize decodedSize = 0;
  guchar* decoded = g_base64_decode(text.c_str(), &decodedSize);
  out.bytes.assign(reinterpret_cast<const char*>(decoded), decodedSize);
  g_free(decoded);
  return out;
}

std::filesystem::path MakeTemporaryFile(const std::filesystem::path& folder,
                                        std::error_code& error) {
  std::string name = (folder / ".velmora-XXXXXX.part").string();
  // g_mkstemp_full replaces the XXXXXX in `name` in place, so the returned path is the file it
  // made. The leading dot hides the file.
  const int fd = g_mkstemp_full(name.data(), O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = LastError();
    return {};
  }
  ::close(fd);
  error.clear();
  return name;
}

std::filesystem::path MoveIntoPlace(const std::filesystem::path& temporary,
                                    const std::filesystem::path& folder, std::string_view name,
                                    bool replace, std::error_code& error) {
  error.clear();
  if (replace) {
    const std::filesystem::path target = folder / std::string(name);
    // rename replaces whatever is at the target, in one step.
    if (::rename(temporary.c_str(), target.c_str()) == 0) return target;
    error = LastError();
    return {};
  }
  for (int n = 0; n < kMaxNumberedNames; ++n) {
    const std::filesystem::path target = folder / NumberedName(name, n);
    // RENAME_NOREPLACE fails with EEXIST rather than overwrite, so two processes cannot both take
    // the same candidate.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return target;
    }
    if (errno == EEXIST) continue;
    // Errors other than a taken name or a missing no-replace rename end the search at once, with
    // errno still set by the call that failed.
    if (errno != EINVAL && errno != ENOSYS) break;
    // A file system without the no-replace rename: a hard link fails the same way when the
    // name is taken.
    if (::link(temporary.c_str(), target.c_str()) == 0) {
      ::unlink(temporary.c_str());
      return target;
    }
    if (errno != EEXIST) break;
  }
  // Both a run through all candidates and a final failed link leave errno at EEXIST, which is
  // reported as file_exists.
  error = errno == EEXIST ? std::make_error_code(std::errc::file_exists) : LastError();
  return {};
}

std::filesystem::path KeepBytes(std::string_view bytes, const std::filesystem::path& folder,
                                std::string_view name, std::error_code& error) {
  const std::filesystem::path temporary = MakeTemporaryFile(folder, error);
  if (error) return {};
  error = ReplaceFile(temporary, bytes);
  std::filesystem::path kept;
  // The file moves only after its bytes are written, and never replaces an existing file. On any
  // error, the temporary file is removed and an empty path is returned.
  if (!error) kept = MoveIntoPlace(temporary, folder, name, false, error);
  if (error) ::unlink(temporary.c_str());
  return kept;
}

}  // namespace velmora
