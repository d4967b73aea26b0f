// The pictures the user has saved, remembered across runs: which address and which bytes went
// into which file, from which page, when. Every way of saving pictures records here and asks
// here first, so the same picture is not saved twice by mistake; the Images tool marks what is
// in it.
//
// One SQLite file, $XDG_DATA_HOME/Velmora/saved.sqlite, that several processes (windows, the
// command line) may use at once. A missing file is created. A file that is no database of ours
// (damaged, another schema, unreadable) is moved aside under a dated name, untouched, and a new
// one begun; one written by a newer version is left alone and not used. Without a store, saving
// still works: nothing is remembered, and Note() says why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/SqliteFile.h"

namespace velmora {

// One saved file.
struct SavedPicture {
  std::string address;      // the picture's address, compared as given (see SavedPictures)
  std::string contentHash;  // SHA-256 of its bytes, lower-case hex; "" when not known
  std::filesystem::path file;
  std::string page;       // the page it was found on
  std::int64_t time = 0;  // when it was saved, seconds since 1970 (UTC)
};

class SavedPictures {
 public:
  // The user's store, in the data folder of XdgFolders.h.
  static std::filesystem::path UserFile();
  static SavedPictures OpenForUser();
  // The store kept in `file`; its folder is made when missing.
  static SavedPictures Open(const std::filesystem::path& file);

  SavedPictures(SavedPictures&& other) noexcept = default;
  SavedPictures& operator=(SavedPictures&& other) noexcept = default;
  SavedPictures(const SavedPictures&) = delete;
  SavedPictures& operator=(const SavedPictures&) = delete;

  // False when there is no store: queries find nothing and records are dropped.
  bool Usable() const noexcept { return file_.db() != nullptr; }
  // What the user should be told about the store ("" when nothing): a damaged file kept aside
  // and a new one begun, or why nothing is remembered.
  const std::string& Note() const noexcept { return file_.Note(); }
  // The file a damaged store was moved to; empty when none was.
  const std::filesystem::path& SetAside() const noexcept { return file_.SetAside(); }

  // The latest record of the picture at `address` (as ComparableAddress of
  // analysis/PictureEntries.h makes it; data: addresses are compared by what they hold) whose file
  // is still there.
  std::optional<SavedPicture> ForAddress(std::string_view address);
  // The latest record of these bytes (SHA-256, hex) whose file is still there.
  std::optional<SavedPicture> ForContent(std::string_view contentHash);
  // By address, else by content ("" for an unknown hash).
  std::optional<SavedPicture> Find(std::string_view address, std::string_view contentHash);

  // Remembers a saved file; its time is now when `saved.time` is 0. False when it could not be
  // (no store, a full disk): the file itself stays saved.
  bool Record(const SavedPicture& saved);

 private:
  explicit SavedPictures(const std::filesystem::path& file);
  std::optional<SavedPicture> Latest(const char* sql, std::string_view key);
  // Adds the row; SQLite's status (SQLITE_DONE when it was added).
  int Insert(const SavedPicture& saved);

  SqliteFile file_;
};

// The SHA-256 of a file's bytes in lower-case hex, as SavedPicture::contentHash holds it; "" when
// it cannot be read.
std::string ContentHashOfFile(const std::filesystem::path& file);

}  // namespace velmora
