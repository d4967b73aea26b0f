#include "common/SavedPictures.h"

#include <glib.h>
#include <sqlite3.h>

#include <utility>

#include "common/SetAside.h"
#include "common/XdgFolders.h"

namespace velmora {

namespace {

// The one version of the table this program writes; a file of a later one is left alone.
constexpr int kSchemaVersion = 1;
// Another process writing at the same moment is waited for this long.
constexpr int kBusyMilliseconds = 5000;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS saved("
    "id INTEGER PRIMARY KEY, address TEXT NOT NULL, hash TEXT NOT NULL, file TEXT NOT NULL, "
    "page TEXT NOT NULL, time INTEGER NOT NULL)";
// The table as SQLite keeps kCreate's definition.
constexpr const char* kTable =
    "CREATE TABLE saved("
    "id INTEGER PRIMARY KEY, address TEXT NOT NULL, hash TEXT NOT NULL, file TEXT NOT NULL, "
    "page TEXT NOT NULL, time INTEGER NOT NULL)";
constexpr const char* kTableDefinition =
    "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'saved'";
constexpr const char* kIndexAddress =
    "CREATE INDEX IF NOT EXISTS saved_by_address ON saved(address)";
constexpr const char* kIndexHash = "CREATE INDEX IF NOT EXISTS saved_by_hash ON saved(hash)";
constexpr const char* kSetVersion = "PRAGMA user_version = 1";
constexpr const char* kByAddress =
    "SELECT address, hash, file, page, time FROM saved WHERE address = ?1 "
    "ORDER BY time DESC, id DESC";
constexpr const char* kByHash =
    "SELECT address, hash, file, page, time FROM saved WHERE hash = ?1 "
    "ORDER BY time DESC, id DESC";
constexpr const char* kInsert =
    "INSERT INTO saved(address, hash, file, page, time) VALUES(?1, ?2, ?3, ?4, ?5)";

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    status_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const noexcept { return status_ == SQLITE_OK && s_ != nullptr; }
  int status() const noexcept { return status_; }
  sqlite3_stmt* get() const noexcept { return s_; }
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(s_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return status_ = sqlite3_step(s_); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s_, column)))
               : std::string();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  int status_ = SQLITE_OK;
};

// Runs a statement that returns no rows of interest; its last status.
int Run(sqlite3* db, const char* sql) {
  Statement statement(db, sql);
  if (!statement.Prepared()) return statement.status();
  int status;
  while ((status = statement.Step()) == SQLITE_ROW) {
  }
  return status == SQLITE_DONE ? SQLITE_OK : status;
}

// The first column of the first row of a query that returns one value; nothing on failure.
std::optional<std::string> Value(sqlite3* db, const char* sql, int& status) {
  Statement statement(db, sql);
  status = statement.status();
  if (!statement.Prepared()) return std::nullopt;
  status = statement.Step();
  if (status == SQLITE_ROW) {
    status = SQLITE_OK;
    return statement.Text(0);
  }
  if (status == SQLITE_DONE) status = SQLITE_OK;
  return std::nullopt;
}

// What a query meeting it says of the file: not a database, or not a sound one.
bool FoundDamaged(int status) {
  const int primary = status & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// What opening a file meeting it says of it: damaged or unreadable (as opposed to busy, full or
// read-only).
bool MeansDamaged(int status) {
  const int primary = status & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
         primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
         primary == SQLITE_AUTH;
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

SavedPictures SavedPictures::Open(const std::filesystem::path& file) {
  SavedPictures store(file);
  store.Begin();
  return store;
}

SavedPictures::SavedPictures(SavedPictures&& other) noexcept
    : file_(std::move(other.file_)),
      db_(std::exchange(other.db_, nullptr)),
      note_(std::move(other.note_)),
      setAside_(std::move(other.setAside_)) {}

SavedPictures& SavedPictures::operator=(SavedPictures&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::move(other.file_);
    db_ = std::exchange(other.db_, nullptr);
    note_ = std::move(other.note_);
    setAside_ = std::move(other.setAside_);
  }
  return *this;
}

SavedPictures::~SavedPictures() {
  Close();
}

void SavedPictures::Close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SavedPictures::Begin() {
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (error) {
    note_ = "Saved pictures are not remembered: cannot make the folder " +
            file_.parent_path().string() + ": " + error.message();
    return;
  }
  std::string why;
  switch (TryOpen(why)) {
    case Opened::kOk:
      return;
    case Opened::kNewer:
      note_ = "The list of saved pictures " + file_.string() +
              " was written by a newer version; saved pictures are not remembered now.";
      return;
    case Opened::kFailed:
      note_ = "Saved pictures are not remembered: " + why;
      return;
    case Opened::kDamaged:
      Damaged();
      return;
  }
}

void SavedPictures::Damaged() {
  Close();
  if (!MoveAside()) return;  // note_ says why
  std::string why;
  if (TryOpen(why) == Opened::kOk) {
    // Nothing to say when another process set the file aside (and said so).
    if (!setAside_.empty()) {
      note_ = "The list of saved pictures was damaged; it was kept as " + setAside_.string() +
              " and a new one begun.";
    }
  } else {
    Close();
    note_ = setAside_.empty() ? "Saved pictures are not remembered: " + why
                              : "The list of saved pictures was damaged; it was kept as " +
                                    setAside_.string() + ", and no new one could be begun: " + why;
  }
}

bool SavedPictures::MoveAside() {
  // The journal of the damaged file belongs to it.
  SetAsideResult result = SetFileAside(file_, {"-wal", "-journal"});
  switch (result.outcome) {
    case SetAsideResult::Outcome::kMoved:
      break;
    case SetAsideResult::Outcome::kGone:
      // Another process set it aside first: a new store is begun all the same.
      return true;
    case SetAsideResult::Outcome::kFailed:
      note_ = "Saved pictures are not remembered: the list " + file_.string() +
              " is damaged and cannot be moved aside: " + result.error;
      return false;
    case SetAsideResult::Outcome::kNoFreeName:
      note_ = "Saved pictures are not remembered: the list " + file_.string() +
              " is damaged and there is no free name to keep it under";
      return false;
  }
  std::error_code error;
  std::filesystem::remove(file_.string() + "-shm", error);
  setAside_ = std::move(result.aside);
  return true;
}

SavedPictures::Opened SavedPictures::TryOpen(std::string& why) {
  // A folder or a device where the file should be is not ours to move.
  std::error_code error;
  if (std::filesystem::exists(file_, error) && !std::filesystem::is_regular_file(file_, error)) {
    why = file_.string() + " is not a file";
    return Opened::kFailed;
  }
  const int opened = sqlite3_open_v2(
      file_.c_str(), &db_,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  if (opened != SQLITE_OK) {
    why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
    Close();
    return MeansDamaged(opened) && std::filesystem::exists(file_, error) ? Opened::kDamaged
                                                                         : Opened::kFailed;
  }
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  // Nothing here reads or writes outside the file itself.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);

  const auto fail = [&](int status) {
    why = sqlite3_errstr(status);
    Close();
    return MeansDamaged(status) ? Opened::kDamaged : Opened::kFailed;
  };
  const auto damaged = [&](const char* what) {
    why = what;
    Close();
    return Opened::kDamaged;
  };
  int status = SQLITE_OK;
  // The whole check: a damaged index would answer wrongly without any error.
  const std::optional<std::string> check = Value(db_, "PRAGMA integrity_check(1)", status);
  if (status != SQLITE_OK) return fail(status);
  if (check != "ok") return damaged("damaged");
  // Every open takes the write lock, so two processes beginning a new store at once find it
  // made, one after the other; and writes once, after the checks (which change nothing), so a
  // file that cannot be written is known now, not at the first record.
  status = Run(db_, "BEGIN IMMEDIATE");
  if (status != SQLITE_OK) return fail(status);
  const std::optional<std::string> version = Value(db_, "PRAGMA user_version", status);
  if (status != SQLITE_OK) return fail(status);
  const long long number = version ? g_ascii_strtoll(version->c_str(), nullptr, 10) : 0;
  if (number > kSchemaVersion) {
    why = "newer";
    Close();
    return Opened::kNewer;
  }
  if (number == 0) {
    // A new file, or an empty one: anything in it is someone else's.
    const std::optional<std::string> anything =
        Value(db_, "SELECT name FROM sqlite_schema LIMIT 1", status);
    if (status != SQLITE_OK) return fail(status);
    if (anything) return damaged("not a list of saved pictures");
    status = Run(db_, kCreate);
    if (status == SQLITE_OK) status = Run(db_, kIndexAddress);
    if (status == SQLITE_OK) status = Run(db_, kIndexHash);
    if (status != SQLITE_OK) return fail(status);
  }
  // The table exactly as this program makes it: another with the same name (other columns,
  // types or constraints) would take records it cannot give back.
  const std::optional<std::string> table = Value(db_, kTableDefinition, status);
  if (status != SQLITE_OK) return fail(status);
  if (table != kTable) return damaged("not a list of saved pictures");
  status = Run(db_, kSetVersion);
  if (status == SQLITE_OK) status = Run(db_, "COMMIT");
  if (status != SQLITE_OK) return fail(status);
  // Readers in other processes do not wait for a writer. A store on a file system where this
  // cannot be (no shared memory) keeps its rollback journal.
  int ignored = SQLITE_OK;
  Value(db_, "PRAGMA journal_mode = WAL", ignored);
  // With that journal a crash loses at most the last records, never the file: no wait for the
  // disk on each one.
  Run(db_, "PRAGMA synchronous = NORMAL");
  return Opened::kOk;
}

std::optional<SavedPicture> SavedPictures::Latest(const char* sql, std::string_view key) {
  if (db_ == nullptr || key.empty()) return std::nullopt;
  Statement query(db_, sql);
  if (!query.Prepared()) {
    if (FoundDamaged(query.status())) Damaged();
    return std::nullopt;
  }
  query.Bind(1, key);
  while (query.Step() == SQLITE_ROW) {
    SavedPicture saved{query.Text(0), query.Text(1), std::filesystem::path(query.Text(2)),
                       query.Text(3), sqlite3_column_int64(query.get(), 4)};
    if (FileIsThere(saved.file)) return saved;
  }
  if (FoundDamaged(query.status())) Damaged();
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
  if (db_ == nullptr) return false;
  const int status = Insert(saved);
  if (status == SQLITE_DONE) return true;
  if (!FoundDamaged(status)) return false;
  // A store found damaged is set aside; the record goes into the new one.
  Damaged();
  return db_ != nullptr && Insert(saved) == SQLITE_DONE;
}

int SavedPictures::Insert(const SavedPicture& saved) {
  Statement insert(db_, kInsert);
  if (!insert.Prepared()) return insert.status();
  const std::string key = Key(saved.address);
  const std::string file = saved.file.string();
  insert.Bind(1, key);
  insert.Bind(2, saved.contentHash);
  insert.Bind(3, file);
  insert.Bind(4, saved.page);
  sqlite3_bind_int64(insert.get(), 5,
                     saved.time != 0 ? saved.time : static_cast<std::int64_t>(std::time(nullptr)));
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
