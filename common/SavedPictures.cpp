#include "common/SavedPictures.h"

#include <glib.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>

#include "common/SqliteFile.h"
#include "common/XdgFolders.h"

namespace velmora {

namespace {

constexpr const char* kTable =
    "CREATE TABLE saved("
    "id INTEGER PRIMARY KEY, address TEXT NOT NULL, hash TEXT NOT NULL, file TEXT NOT NULL, "
    "page TEXT NOT NULL, time INTEGER NOT NULL)";
constexpr const char* kIndexAddress =
    "CREATE INDEX IF NOT EXISTS saved_by_address ON saved(address)";
constexpr const char* kIndexHash = "CREATE INDEX IF NOT EXISTS saved_by_hash ON saved(hash)";
constexpr const char* kByAddress =
    "SELECT address, hash, file, page, time FROM saved WHERE address = ?1 "
    "ORDER BY time DESC, id DESC";
constexpr const char* kByHash =
    "SELECT address, hash, file, page, time FROM saved WHERE hash = ?1 "
    "ORDER BY time DESC, id DESC";
constexpr const char* kInsert =
    "INSERT INTO saved(address, hash, file, page, time) VALUES(?1, ?2, ?3, ?4, ?5)";

SqliteSchema Schema() {
  SqliteSchema schema;
  schema.version = 1;
  schema.tables = {{"saved", kTable}};
  schema.indexes = {kIndexAddress, kIndexHash};
  schema.name = "The list of saved pictures";
  schema.lost = "Saved pictures are not remembered";
  return schema;
}

// A data: address holds its picture: kept by the checksum of its text, not the text itself.
std::string Key(std::string_view address) {
  if (address.size() < 5 || g_ascii_strncasecmp(address.data(), "data:", 5) != 0) {
    return std::string(address);
  }
  g_autofree gchar* sum = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(address.data()), address.size());
  return std::string("data:sha256,") + sum;
}

bool FileIsThere(const std::filesystem::path& file) {
  std::error_code error;
  return !file.empty() && std::filesystem::is_regular_file(file, error);
}

}  // namespace

std::filesystem::path SavedPictures::UserFile() {
  return UserFolder(XdgFolder::kData) / "Velmora" / "saved.sqlite";
}

SavedPictures SavedPictures::OpenForUser() {
  return Open(UserFile());
}

SavedPictures::SavedPictures(const std::filesystem::path& file) : file_(file, Schema()) {}

SavedPictures SavedPictures::Open(const std::filesystem::path& file) {
  SavedPictures store(file);
  store.file_.Open();
  return store;
}

std::optional<SavedPicture> SavedPictures::Latest(const char* sql, std::string_view key) {
  if (file_.db() == nullptr || key.empty()) return std::nullopt;
  SqlStatement query(file_.db(), sql);
  if (!query.Prepared()) {
    if (FoundDamaged(query.status())) file_.Damaged();
    return std::nullopt;
  }
  query.Bind(1, key);
  while (query.Step() == SQLITE_ROW) {
    SavedPicture saved{query.Text(0), query.Text(1), std::filesystem::path(query.Text(2)),
                       query.Text(3), query.Number(4)};
    if (FileIsThere(saved.file)) return saved;
  }
  if (FoundDamaged(query.status())) file_.Damaged();
  return std::nullopt;
}

std::optional<SavedPicture> SavedPictures::ForAddress(std::string_view address) {
  return Latest(kByAddress, Key(address));
}

std::optional<SavedPicture> SavedPictures::ForContent(std::string_view contentHash) {
  return Latest(kByHash, contentHash);
}

std::optional<SavedPicture> SavedPictures::Find(std::string_view address,
                                                std::string_view contentHash) {
  if (std::optional<SavedPicture> found = ForAddress(address)) return found;
  return ForContent(contentHash);
}

bool SavedPictures::Record(const SavedPicture& saved) {
  if (file_.db() == nullptr) return false;
  const int status = Insert(saved);
  if (status == SQLITE_DONE) return true;
  if (!FoundDamaged(status)) return false;
  // A store found damaged is set aside; the record goes into the new one.
  file_.Damaged();
  return file_.db() != nullptr && Insert(saved) == SQLITE_DONE;
}

int SavedPictures::Insert(const SavedPicture& saved) {
  SqlStatement insert(file_.db(), kInsert);
  if (!insert.Prepared()) return insert.status();
  const std::string key = Key(saved.address);
  const std::string file = saved.file.string();
  insert.Bind(1, key);
  insert.Bind(2, saved.contentHash);
  insert.Bind(3, file);
  insert.Bind(4, saved.page);
  insert.Bind(5, static_cast<long long>(saved.time != 0 ? saved.time : std::time(nullptr)));
  return insert.Step();
}

std::string ContentHashOfFile(const std::filesystem::path& file) {
  FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return "";
  g_autoptr(GChecksum) sum = g_checksum_new(G_CHECKSUM_SHA256);
  guchar buffer[1 << 16];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    g_checksum_update(sum, buffer, read);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  return failed ? "" : g_checksum_get_string(sum);
}

}  // namespace velmora
