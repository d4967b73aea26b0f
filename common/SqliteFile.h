// A file of the user's that one of the program's stores keeps as an SQLite database (the saved
// pictures, the history): opened with the store's own tables checked, and, when it is no database
// of that store (damaged, another schema, unreadable), moved aside under a dated name, untouched,
// and a new one begun. One written by a newer version is left alone and not used. What the user
// should hear of it is in Note(). Several processes may use the file at once: writes wait for one
// another (a busy timeout) and readers do not wait for a writer (a write-ahead log).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

namespace velmora {

// A prepared statement, finalized when it goes. Values are bound, never written into the SQL.
class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool Prepared() const noexcept { return status_ == 0 && s_ != nullptr; }
  int status() const noexcept { return status_; }
  sqlite3_stmt* get() const noexcept { return s_; }
  void Bind(int index, std::string_view text);
  void Bind(int index, long long number);
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step();
  // Ready to run again with new values.
  void Reset();
  std::string Text(int column) const;
  long long Number(int column) const;

 private:
  sqlite3_stmt* s_ = nullptr;
  int status_ = 0;
};

// Runs a statement that returns no rows of interest; its last status (SQLITE_OK when it ran).
int RunSql(sqlite3* db, const char* sql);
// The first column of the first row of a query that returns one value; nothing on failure.
std::optional<std::string> SqlValue(sqlite3* db, const char* sql, int& status);
// What a query meeting it says of the file: not a database, or not a sound one.
bool FoundDamaged(int status);

// What a store keeps in its file and how it speaks of it.
struct SqliteSchema {
  // The one version of the tables the program writes; a file of a later one is left alone.
  int version = 1;
  // Each table's name and its definition exactly as SQLite keeps it ("CREATE TABLE name(...)"):
  // a new file gets them, and an existing one must have them, byte for byte, since another table
  // with the same name (other columns, types or constraints) would take rows it cannot give back.
  std::vector<std::pair<std::string, std::string>> tables;
  // Further statements run once in a new file (indexes).
  std::vector<std::string> indexes;
  // The store as the user's notes name it ("The list of saved pictures"), and what is lost
  // without it ("Saved pictures are not remembered").
  std::string name;
  std::string lost;
};

class SqliteFile {
 public:
  SqliteFile(std::filesystem::path file, SqliteSchema schema);
  SqliteFile(SqliteFile&& other) noexcept;
  SqliteFile& operator=(SqliteFile&& other) noexcept;
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;
  ~SqliteFile();

  // Opens the file (its folder is made when missing), setting a damaged one aside.
  void Open();
  // A file found damaged while in use: set aside, and a new one begun.
  void Damaged();
  void Close();

  // The open database; null when there is none.
  sqlite3* db() const noexcept { return db_; }
  const std::filesystem::path& file() const noexcept { return file_; }
  // What the user should be told ("" when nothing).
  const std::string& Note() const noexcept { return note_; }
  // The file a damaged store was moved to; empty when none was.
  const std::filesystem::path& SetAside() const noexcept { return setAside_; }

 private:
  enum class Opened { kOk, kDamaged, kNewer, kFailed };
  // Opens file_ as a store of this schema; anything but kOk leaves db_ closed and `why` said.
  Opened TryOpen(std::string& why);
  // Makes the tables of a new file, or checks those of an existing one.
  Opened Tables(std::string& why);
  // Moves the damaged file (and its journal) aside; false, with note_ saying why, when it stays.
  bool MoveAside();

  std::filesystem::path file_;
  SqliteSchema schema_;
  sqlite3* db_ = nullptr;
  std::string note_;
  std::filesystem::path setAside_;
};

}  // namespace velmora
