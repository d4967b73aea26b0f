// The pages the user has visited, remembered across runs: for the address box's completion and the
// History window. One SQLite file, $XDG_DATA_HOME/Velmora/history.sqlite, with a table of
// addresses (title, visits, typed visits, last visit) and one of visits (address, time), that
// several processes may use at once.
//
// Nothing here makes the user interface wait on the disk: the entries are held in memory
// (common/HistoryIndex.h) and every question is answered from there at once, while the file is
// opened, read and written by a thread of the store, which writes the changes in order, a batch at
// a time, with prepared statements. What it reads (the file when the store is made, what other
// processes wrote on Refresh()) is taken in on the main context of the thread that made the
// store, and the listeners are told.
//
// A file that is no history of ours (damaged, another schema, unreadable) is set aside under a
// dated name, untouched, and a new one begun (common/SqliteFile.h); Note() says so. Without a file
// at all the history of this run is still kept, in memory. A private window simply has no store.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/HistoryIndex.h"

namespace velmora {

class History {
 public:
  // The user's history file, in the data folder of XdgFolders.h.
  static std::filesystem::path UserFile();

  // The history kept in `file`; its folder is made when missing. Returns at once: the file is
  // opened and read on the store's thread, and its entries (with Usable(), Note() and SetAside())
  // come in on the main context, the listeners told, or at Flush(). Visits before that are kept.
  explicit History(const std::filesystem::path& file);
  // Writes what is still waiting, then ends the store's thread.
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // False when the history is kept in memory only (Note() says why), and until the file is open.
  bool Usable() const;
  // What the user should be told about the file ("" when nothing): a damaged file kept aside and a
  // new one begun, or why the history is not kept.
  std::string Note() const;
  // The file a damaged history was moved to; empty when none was.
  std::filesystem::path SetAside() const;

  // A page shown: one visit more, now when `time` is 0 (seconds since 1970). A title "" keeps the
  // one known.
  void Visit(const std::string& url, const std::string& title, bool typed, std::int64_t time = 0);
  // The title a page got after its visit began; nothing for an address not in the history.
  void SetTitle(const std::string& url, const std::string& title);
  // Forgets an address and its visits.
  void Remove(const std::string& url);
  // Forgets the visits at `since` or later; an address keeps its earlier ones.
  void ClearSince(std::int64_t since);
  void ClearAll();

  // At most `limit` entries whose title or address holds every word typed (any case, any order),
  // most visited (typed visits counting twice) first, then the most recent.
  std::vector<HistoryEntry> Search(std::string_view words, std::size_t limit) const;
  // The entries matching `words` (every entry for ""), the most recently visited first.
  std::vector<HistoryEntry> Newest(std::string_view words, std::size_t limit) const;
  std::size_t size() const;

  // The address box says which address the user is about to open by typing it (or choosing it
  // from its list); the next visit of that address within a minute counts as typed.
  void ExpectTyped(const std::string& address);
  // Whether a visit of `url` is the one expected as typed; it is expected once.
  bool TakeTyped(const std::string& url);

  // Reads what other processes wrote since the last time; the entries change later, on this
  // store's main context, and the listeners hear of it.
  void Refresh();
  // Waits until the file is open and everything asked so far is in it, and takes in what was read.
  void Flush();

  // Called on the main context after the entries changed (a visit, a title, a removal, what other
  // processes wrote). Listen returns what Unlisten takes.
  std::size_t Listen(std::function<void()> changed);
  void Unlisten(std::size_t listener);

 private:
  struct Write;
  struct State;
  class Writer;
  // Numbers a change and hands it to the store's thread.
  void Ask(Write write);
  // Tells the listeners.
  void Changed();
  std::shared_ptr<State> state_;
  std::unique_ptr<Writer> writer_;
  std::string expectedTyped_;
  std::chrono::steady_clock::time_point expectedAt_;
};

// Whether the address a visit shows is the one typed: the same, or the same but for the scheme
// (http, https, file) and a closing "/", or the same with "www." before the host.
bool SameTypedAddress(std::string_view url, std::string_view typed);

}  // namespace velmora
