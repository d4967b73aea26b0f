// The pages of the history kept in memory, one entry per address, for the searches that must not
// wait: the address box's completion asks at every key. A search takes the words the user typed
// and finds the entries whose title or address holds every one of them, in any letter case and
// any order, best first; it walks a ranked order made once after each change and stops at its
// limit, so a short word over 100,000 entries costs a fraction of a millisecond and a word that
// matches nothing one plain pass over the folded texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

// One address of the history.
struct HistoryEntry {
  std::string url;
  std::string title;           // "" until the page has one
  std::int64_t visits = 0;     // every visit, typed or not
  std::int64_t typed = 0;      // the visits the user began in the address box
  std::int64_t lastVisit = 0;  // seconds since 1970 (UTC)

  bool operator==(const HistoryEntry&) const = default;
};

// The text in one letter case, as searches compare it (Unicode case folding; invalid UTF-8 mended).
std::string FoldCase(std::string_view text);

// Whether a page's title or address holds every one of `words` (as SearchWords makes them).
bool HoldsEveryWord(std::string_view title, std::string_view url,
                    const std::vector<std::string>& words);

// The words of a search: split at white space, each folded to one letter case (Unicode case
// folding), empty ones dropped.
std::vector<std::string> SearchWords(std::string_view text);

// Whether `a` ranks before `b` in completion: more visits first, a typed visit counting twice,
// then the more recent, then by address.
bool RanksBefore(const HistoryEntry& a, const HistoryEntry& b) noexcept;

class HistoryIndex {
 public:
  // Takes these entries instead of those held (an address given twice: the later one).
  void Assign(std::vector<HistoryEntry> entries);
  // Adds the entry, or replaces the one with its address.
  void Put(HistoryEntry entry);
  // The entry of an address; null when there is none.
  const HistoryEntry* Find(std::string_view url) const;
  // False when there was no entry for it.
  bool Remove(std::string_view url);
  // Removes the entries visited last at `since` or later; how many went.
  std::size_t RemoveSince(std::int64_t since);
  void Clear();
  std::size_t size() const noexcept { return items_.size(); }

  // At most `limit` entries whose title or address holds every word of `words`, ranked as
  // RanksBefore says. Blank words find every entry.
  std::vector<HistoryEntry> Search(std::string_view words, std::size_t limit) const;
  // The same entries, the most recently visited first.
  std::vector<HistoryEntry> Newest(std::string_view words, std::size_t limit) const;

 private:
  struct Item {
    HistoryEntry entry;
    std::string folded;  // the title and the address, folded, with a line break between
  };
  // Walks `order` (positions in items_) and takes the matches of `words`.
  std::vector<HistoryEntry> Walk(const std::vector<std::uint32_t>& order, std::string_view words,
                                 std::size_t limit) const;
  const std::vector<std::uint32_t>& Ranked() const;
  const std::vector<std::uint32_t>& ByTime() const;
  // Takes the item at `position` out of the orders made, or puts it in its place in them.
  void Unorder(std::uint32_t position);
  void Order(std::uint32_t position);

  std::vector<Item> items_;
  std::unordered_map<std::string, std::uint32_t> positions_;  // address → position in items_
  // The two orders, made again at the first search after a change.
  mutable bool ordered_ = false;
  mutable std::vector<std::uint32_t> ranked_;
  mutable std::vector<std::uint32_t> byTime_;
};

}  // namespace velmora
