#include "common/SqliteFile.h"

#include <glib.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/SetAside.h"

namespace velmora {

namespace {

// Another process writing at the same moment is waited for this long.
constexpr int kBusyMilliseconds = 5000;

constexpr const char* kTableDefinition =
    "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1";

// What opening a file meeting it says of it: damaged or unreadable (as opposed to busy, full or
// read-only).
bool MeansDamaged(int status) {
  const int primary = status & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
         primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
         primary == SQLITE_AUTH;
}

}  // namespace

SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
  status_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
}

SqlStatement::~SqlStatement() {
  sqlite3_finalize(s_);
}

void SqlStatement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(s_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqlStatement::Bind(int index, long long number) {
  sqlite3_bind_int64(s_, index, number);
}

int SqlStatement::Step() {
  return status_ = sqlite3_step(s_);
}

void SqlStatement::Reset() {
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

std::string SqlStatement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
  return text != nullptr
             ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s_, column)))
             : std::string();
}

long long SqlStatement::Number(int column) const {
  return sqlite3_column_int64(s_, column);
}

int RunSql(sqlite3* db, const char* sql) {
  SqlStatement statement(db, sql);
  if (!statement.Prepared()) return statement.status();
  int status;
  while ((status = statement.Step()) == SQLITE_ROW) {
  }
  return status == SQLITE_DONE ? SQLITE_OK : status;
}

std::optional<std::string> SqlValue(sqlite3* db, const char* sql, int& status) {
  SqlStatement statement(db, sql);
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

bool FoundDamaged(int status) {
  const int primary = status & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqliteFile::SqliteFile(std::filesystem::path file, SqliteSchema schema)
    : file_(std::move(file)), schema_(std::move(schema)) {}

SqliteFile::SqliteFile(SqliteFile&& other) noexcept
    : file_(std::move(other.file_)),
      schema_(std::move(other.schema_)),
      db_(std::exchange(other.db_, nullptr)),
      note_(std::move(other.note_)),
      setAside_(std::move(other.setAside_)) {}

SqliteFile& SqliteFile::operator=(SqliteFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::move(other.file_);
    schema_ = std::move(other.schema_);
    db_ = std::exchange(other.db_, nullptr);
    note_ = std::move(other.note_);
    setAside_ = std::move(other.setAside_);
  }
  return *this;
}

SqliteFile::~SqliteFile() {
  Close();
}

void SqliteFile::Close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SqliteFile::Open() {
  std::error_code error;
  std::filesystem::create_directories(file_.parent_path(), error);
  if (error) {
    note_ = schema_.lost + ": cannot make the folder " + file_.parent_path().string() + ": " +
            error.message();
    return;
  }
  std::string why;
  switch (TryOpen(why)) {
    case Opened::kOk:
      return;
    case Opened::kNewer:
      note_ = schema_.name + " " + file_.string() + " was written by a newer version. " +
              schema_.lost + " now.";
      return;
    case Opened::kFailed:
      note_ = schema_.lost + ": " + why;
      return;
    case Opened::kDamaged:
      Damaged();
      return;
  }
}

void SqliteFile::Damaged() {
  Close();
  if (!MoveAside()) return;  // note_ says why
  const std::string kept = schema_.name + " was damaged; it was kept as " + setAside_.string();
  std::string why;
  if (TryOpen(why) == Opened::kOk) {
    // Nothing to say when another process set the file aside (and said so).
    if (!setAside_.empty()) note_ = kept + " and a new one begun.";
  } else {
    Close();
    note_ = setAside_.empty() ? schema_.lost + ": " + why
                              : kept + ", and no new one could be begun: " + why;
  }
}

bool SqliteFile::MoveAside() {
  std::error_code error;
  std::filesystem::path aside = velmora::MoveAside(file_, error);
  if (error) {
    note_ = schema_.lost + ": " + file_.string() +
            " is damaged and cannot be moved aside: " + error.message();
    return false;
  }
  // Another process may have set it aside first: a new store is begun all the same.
  if (aside.empty()) return true;
  // The journal of the damaged file belongs to it.
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::filesystem::path journal = file_.string() + suffix;
    if (std::filesystem::exists(journal, error)) {
      std::rename(journal.c_str(), (aside.string() + suffix).c_str());
    }
  }
  std::filesystem::remove(file_.string() + "-shm", error);
  setAside_ = std::move(aside);
  return true;
}

SqliteFile::Opened SqliteFile::TryOpen(std::string& why) {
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

  int status = SQLITE_OK;
  const auto fail = [&](int failed) {
    why = sqlite3_errstr(failed);
    Close();
    return MeansDamaged(failed) ? Opened::kDamaged : Opened::kFailed;
  };
  // The whole check: a damaged index would answer wrongly without any error.
  const std::optional<std::string> check = SqlValue(db_, "PRAGMA integrity_check(1)", status);
  if (status != SQLITE_OK) return fail(status);
  if (check != "ok") {
    why = "damaged";
    Close();
    return Opened::kDamaged;
  }
  // Every open takes the write lock, so two processes beginning a new store at once find it
  // made, one after the other; and writes once, after the checks (which change nothing), so a
  // file that cannot be written is known now, not at the first record.
  status = RunSql(db_, "BEGIN IMMEDIATE");
  if (status != SQLITE_OK) return fail(status);
  const Opened tables = Tables(why);
  if (tables != Opened::kOk) {
    Close();
    return tables;
  }
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(schema_.version);
  status = RunSql(db_, setVersion.c_str());
  if (status == SQLITE_OK) status = RunSql(db_, "COMMIT");
  if (status != SQLITE_OK) return fail(status);
  // Readers in other processes do not wait for a writer. A store on a file system where this
  // cannot be (no shared memory) keeps its rollback journal.
  int ignored = SQLITE_OK;
  SqlValue(db_, "PRAGMA journal_mode = WAL", ignored);
  // With that journal a crash loses at most the last records, never the file: no wait for the
  // disk on each one.
  RunSql(db_, "PRAGMA synchronous = NORMAL");
  return Opened::kOk;
}

SqliteFile::Opened SqliteFile::Tables(std::string& why) {
  const auto failed = [&](int status) {
    why = sqlite3_errstr(status);
    return MeansDamaged(status) ? Opened::kDamaged : Opened::kFailed;
  };
  int status = SQLITE_OK;
  const std::optional<std::string> version = SqlValue(db_, "PRAGMA user_version", status);
  if (status != SQLITE_OK) return failed(status);
  const long long number = version ? g_ascii_strtoll(version->c_str(), nullptr, 10) : 0;
  if (number > schema_.version) {
    why = "newer";
    return Opened::kNewer;
  }
  g_autofree gchar* named = g_ascii_strdown(schema_.name.c_str(), -1);
  const std::string foreign = std::string("not ") + named;
  if (number == 0) {
    // A new file, or an empty one: anything in it is someone else's.
    const std::optional<std::string> anything =
        SqlValue(db_, "SELECT name FROM sqlite_schema LIMIT 1", status);
    if (status != SQLITE_OK) return failed(status);
    if (anything) {
      why = foreign;
      return Opened::kDamaged;
    }
    for (const auto& [name, definition] : schema_.tables) {
      if ((status = RunSql(db_, definition.c_str())) != SQLITE_OK) return failed(status);
    }
    for (const std::string& index : schema_.indexes) {
      if ((status = RunSql(db_, index.c_str())) != SQLITE_OK) return failed(status);
    }
  }
  for (const auto& [name, definition] : schema_.tables) {
    SqlStatement query(db_, kTableDefinition);
    if (!query.Prepared()) return failed(query.status());
    query.Bind(1, name);
    status = query.Step();
    if (status != SQLITE_ROW && status != SQLITE_DONE) return failed(status);
    if (status == SQLITE_DONE || query.Text(0) != definition) {
      why = foreign;
      return Opened::kDamaged;
    }
  }
  return Opened::kOk;
}

}  // namespace velmora
