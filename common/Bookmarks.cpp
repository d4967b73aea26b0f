#include "common/Bookmarks.h"

#include <glib.h>
#include <sys/stat.h>

#include <utility>

#include "common/ReplaceFile.h"
#include "common/SetAside.h"
#include "common/XdgFolders.h"

namespace velmora {

namespace {

// The desktop's bookmark files keep, for each bookmark, the programs that made it; GLib leaves a
// bookmark without one out of the file it writes.
constexpr const char* kApplication = "Velmora";
constexpr const char* kExec = "velmora %u";

// A damaged file is set aside at most this many times in one read (another process may be
// writing it meanwhile).
constexpr int kReadAttempts = 5;

// An address as the list keeps it: UTF-8 without spaces or control characters, so that it goes
// into the file and comes back as it was.
bool IsAddress(std::string_view url) {
  if (url.empty() || !g_utf8_validate(url.data(), static_cast<gssize>(url.size()), nullptr)) {
    return false;
  }
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// A title as the list keeps it: valid UTF-8, each control character a space.
std::string CleanTitle(std::string_view title) {
  g_autofree gchar* valid = g_utf8_make_valid(title.data(), static_cast<gssize>(title.size()));
  std::string clean(valid);
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = ' ';
  }
  return clean;
}

// An address with spaces or control characters written as an address has them: %20, %0D.
std::string EscapedAddress(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) {
      escaped += {'%', kHex[byte >> 4], kHex[byte & 0xf]};
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Makes every bookmark read come back the same from the file the store writes. GLib writes no
// bookmark that names no program: one made by hand or by another program is registered as ours.
// It writes a carriage return as it is, which comes back as a line end, and the file's reader
// may change other control characters of an address: such titles and addresses are made as Add
// makes them.
void KeepEveryBookmark(GBookmarkFile* bookmarks) {
  g_auto(GStrv) uris = g_bookmark_file_get_uris(bookmarks, nullptr);
  for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    gsize count = 0;
    g_strfreev(g_bookmark_file_get_applications(bookmarks, *uri, &count, nullptr));
    if (count == 0) g_bookmark_file_add_application(bookmarks, *uri, kApplication, kExec);
    g_autofree gchar* title = g_bookmark_file_get_title(bookmarks, *uri, nullptr);
    if (title != nullptr && CleanTitle(title) != title) {
      g_bookmark_file_set_title(bookmarks, *uri, CleanTitle(title).c_str());
    }
    if (const std::string escaped = EscapedAddress(*uri); escaped != *uri) {
      g_bookmark_file_move_item(bookmarks, *uri, escaped.c_str(), nullptr);
    }
  }
}

}  // namespace

bool Bookmarks::Version::operator==(const Version& other) const {
  return exists == other.exists && device == other.device && inode == other.inode &&
         size == other.size && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec;
}

Bookmarks::Version Bookmarks::VersionOf(const std::filesystem::path& file) {
  struct stat facts {};
  if (::stat(file.c_str(), &facts) != 0) return {};
  return {true, facts.st_dev, facts.st_ino, facts.st_size, facts.st_mtim};
}

std::filesystem::path Bookmarks::UserFile() {
  return UserFolder(XdgFolder::kData) / "Velmora" / "bookmarks.xbel";
}

Bookmarks::Bookmarks(std::filesystem::path file)
    : file_(std::move(file)), bookmarks_(g_bookmark_file_new()) {
  Load();
}

Bookmarks::~Bookmarks() {
  g_bookmark_file_free(bookmarks_);
}

void Bookmarks::Load() {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const Version version = VersionOf(file_);
    GBookmarkFile* read = g_bookmark_file_new();
    g_autoptr(GError) error = nullptr;
    bool loaded = !version.exists;  // no file yet: an empty list
    writable_ = true;
    if (version.exists) {
      std::error_code kind;
      if (!std::filesystem::is_regular_file(file_, kind)) {
        // A folder or a device where the file should be is not ours to move or write over.
        g_bookmark_file_free(read);
        note_ = "Bookmarks are not kept: " + file_.string() + " is not a file.";
        writable_ = false;
        read_ = version;
        MakeList();
        return;
      }
      gchar* data = nullptr;
      gsize length = 0;
      loaded = g_file_get_contents(file_.c_str(), &data, &length, &error) &&
               g_bookmark_file_load_from_data(read, data, length, &error);
      g_free(data);
    }
    if (loaded) {
      KeepEveryBookmark(read);
      g_bookmark_file_free(bookmarks_);
      bookmarks_ = read;
      read_ = version;
      MakeList();
      return;
    }
    g_bookmark_file_free(read);
    // Written anew since it was read: read that version instead of setting it aside.
    if (!(VersionOf(file_) == version)) continue;
    std::error_code moved;
    std::filesystem::path aside = MoveAside(file_, moved);
    if (moved) {
      note_ = "The bookmarks file " + file_.string() + " is damaged (" + error->message +
              ") and cannot be moved aside: " + moved.message() + ". Bookmarks are not kept.";
      writable_ = false;
      read_ = version;
      g_bookmark_file_free(bookmarks_);
      bookmarks_ = g_bookmark_file_new();
      MakeList();
      return;
    }
    // Empty: another process set it aside first (and told its user); read what is there now.
    if (!aside.empty()) {
      setAside_ = std::move(aside);
      note_ = "The bookmarks file was damaged (" + std::string(error->message) +
              "); it was kept as " + setAside_.string() + " and a new list begun.";
    }
  }
  // The file keeps changing under us: begin empty, and read it again at the next change.
  g_bookmark_file_free(bookmarks_);
  bookmarks_ = g_bookmark_file_new();
  read_ = {};
  MakeList();
}

bool Bookmarks::ReloadIfChanged() {
  if (VersionOf(file_) == read_) return false;
  Load();
  return true;
}

bool Bookmarks::Refresh() {
  if (!ReloadIfChanged()) return false;
  Tell();
  return true;
}

bool Bookmarks::Save() {
  if (!writable_) {
    note_ = "Bookmarks are not kept: " + file_.string() + " is not a bookmarks file to write over.";
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  gsize length = 0;
  g_autoptr(GError) failure = nullptr;
  g_autofree gchar* data = g_bookmark_file_to_data(bookmarks_, &length, &failure);
  if (data == nullptr) {
    note_ = "The bookmarks could not be written: " + std::string(failure->message);
    return false;
  }
  error = ReplaceFile(file_, std::string_view(data, length));
  if (error) {
    note_ = "The bookmarks could not be written to " + file_.string() + ": " + error.message();
    return false;
  }
  read_ = VersionOf(file_);
  return true;
}

void Bookmarks::MakeList() {
  list_.clear();
  gsize count = 0;
  g_auto(GStrv) uris = g_bookmark_file_get_uris(bookmarks_, &count);
  for (gsize i = 0; i < count; ++i) {
    if (uris[i][0] == '\0') continue;  // not an address to open
    g_autofree gchar* title = g_bookmark_file_get_title(bookmarks_, uris[i], nullptr);
    list_.push_back({uris[i], title != nullptr ? title : ""});
  }
}

void Bookmarks::Tell() {
  // A listener may stop listening, or others start, while it is told.
  const auto listeners = listeners_;
  for (const auto& [id, changed] : listeners) changed();
}

bool Bookmarks::Change(const std::function<bool()>& apply) {
  note_.clear();
  const bool reread = ReloadIfChanged();
  g_autofree gchar* before = g_bookmark_file_to_data(bookmarks_, nullptr, nullptr);
  const bool saved = apply() && Save();
  if (!saved && before != nullptr) {
    // The list stays as it was before the change that could not be kept.
    GBookmarkFile* kept = g_bookmark_file_new();
    if (g_bookmark_file_load_from_data(kept, before, static_cast<gsize>(-1), nullptr)) {
      std::swap(kept, bookmarks_);
    }
    g_bookmark_file_free(kept);
  }
  if (saved || reread) {
    MakeList();
    Tell();
  }
  return saved;
}

bool Bookmarks::Add(std::string_view url, std::string_view title) {
  if (!IsAddress(url)) return false;
  const std::string uri(url);
  return Change([&] {
    const bool known = g_bookmark_file_has_item(bookmarks_, uri.c_str());
    g_bookmark_file_set_title(bookmarks_, uri.c_str(), CleanTitle(title).c_str());
    if (!known) g_bookmark_file_add_application(bookmarks_, uri.c_str(), kApplication, kExec);
    return true;
  });
}

bool Bookmarks::Edit(std::string_view url, const TitledPage& changed) {
  if (changed.url != url && !IsAddress(changed.url)) return false;
  const std::string uri(url);
  return Change([&] {
    if (!g_bookmark_file_has_item(bookmarks_, uri.c_str())) return false;
    g_bookmark_file_move_item(bookmarks_, uri.c_str(), changed.url.c_str(), nullptr);
    g_bookmark_file_set_title(bookmarks_, changed.url.c_str(), CleanTitle(changed.title).c_str());
    return true;
  });
}

bool Bookmarks::Remove(std::string_view url) {
  const std::string uri(url);
  return Change(
      [&] { return g_bookmark_file_remove_item(bookmarks_, uri.c_str(), nullptr) != FALSE; });
}

std::size_t Bookmarks::Listen(std::function<void()> changed) {
  listeners_.emplace(nextListener_, std::move(changed));
  return nextListener_++;
}

void Bookmarks::Unlisten(std::size_t id) {
  listeners_.erase(id);
}

}  // namespace velmora
