/*
 * Keeps the work files either on disk, through ReplaceFile on the path beside the folder, or in a
 * map shared by every copy of the store; each method takes the memory branch when memory_ is set.
 * Both WriteRecord overloads append CR LF and hand the whole text to Replace, so each file holds
 * one record and its line end. Reset and creation walk the fixed name lists in workfile, and
 * reading and listing return copies, so no caller holds the lock afterwards.
 */
#include "analysis/WorkFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "common/ReplaceFile.h"

namespace velmora {

// The files of a store in memory, by name; shared by the store's copies.
struct WorkFiles::MemoryFolder {
  // Guards files; every access to the map in this file takes it.
  std::mutex mutex;
  // std::less<> lets find and contains take a string_view without building a std::string.
  std::map<std::string, std::string, std::less<>> files;
};

WorkFiles WorkFiles::InMemory(std::filesystem::path folder) {
  WorkFiles files(std::move(folder));
  // The store's copies share this folder through the shared_ptr, so a write through one copy is
  // seen through all.
  files.memory_ = std::make_shared<MemoryFolder>();
  return files;
}

std::error_code WorkFiles::Replace(std::string_view fileName, std::string content) const {
  if (!memory_) return ReplaceFile(PathOf(fileName), content);
  const std::lock_guard lock(memory_->mutex);
  // insert_or_assign replaces the whole content, as the rename does on disk.
  memory_->files.insert_or_assign(std::string(fileName), std::move(content));
  return {};
}

std::error_code WorkFiles::WriteRecord(std::string_view fileName,
                                       const std::function<void(TextSink&)>& write) const {
  // The record is built in full before anything is replaced, so the file never holds a partial
  // record.
  StringSink record;
  write(record);
  record.Append("\r\n");
  return Replace(fileName, record.Take());
}

std::error_code WorkFiles::WriteRecord(std::string_view fileName, std::string_view record) const {
  std::string text;
  text.reserve(record.size() + 2);
  text.append(record).append("\r\n");
  return Replace(fileName, std::move(text));
}

std::error_code WorkFiles::ResetWorkFiles() const {
  for (std::string_view name : workfile::kResetOrder) {
    // An empty record gives "\r\n"; returning at the first error leaves the later files in the
    // order untouched.
    if (std::error_code error = WriteRecord(name, ""); error) return error;
  }
  return {};
}

std::error_code WorkFiles::CreateMissingWorkFiles() const {
  if (memory_) {
    const std::lock_guard lock(memory_->mutex);
    for (std::string_view name : workfile::kCreationOrder) {
      // Existence check and insertion happen under one lock, so content already in the map is
      // kept.
      if (!memory_->files.contains(name)) memory_->files.emplace(std::string(name), "\r\n");
    }
    return {};
  }
  std::error_code first;
  for (std::string_view name : workfile::kCreationOrder) {
    const std::filesystem::path path = PathOf(name);
    // O_EXCL: a file that exists (even one made a moment ago by another process) is left alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // EEXIST only means the file is already there; any other failure is kept if it is the first,
      // and the loop goes on.
      if (errno != EEXIST && !first) first = LastError();
      continue;
    }
    ::close(fd);
    // The file made here is this process's own: its one empty line replaces it whole.
    if (const std::error_code error = ReplaceFile(path, "\r\n"); error) {
      ::unlink(path.c_str());
      if (!first) first = error;
    }
  }
  return first;
}

std::optional<std::string> WorkFiles::ReadFile(std::string_view fileName) const {
  if (memory_) {
    const std::lock_guard lock(memory_->mutex);
    const auto it = memory_->files.find(fileName);
    if (it == memory_->files.end()) return std::nullopt;
    return it->second;
  }
  // Binary mode keeps the CR LF bytes as they were written.
  std::ifstream in(PathOf(fileName), std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // bad() separates a failed read from the end of the file.
  if (in.bad()) return std::nullopt;
  return content;
}

std::vector<std::string> WorkFiles::FileNames(std::error_code& error) const {
  error.clear();
  std::vector<std::string> names;
  if (memory_) {
    const std::lock_guard lock(memory_->mutex);
    // The map iterates in key order, so these names come sorted, like the sorted names from disk.
    for (const auto& [name, content] : memory_->files) names.push_back(name);
    return names;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    names.push_back(entry.path().filename().string());
  }
  // On failure the names gathered so far are dropped.
  if (error) return {};
  // Directory order is unspecified; sorting gives byte order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace velmora
