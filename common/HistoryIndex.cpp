/*
 * Answers the history searches from memory. Each address has one item in items_, found through
 * positions_, with its title and address folded once when it is stored. ranked_ and byTime_ hold
 * positions into items_ in the two search orders. A search folds the typed words, walks one order
 * and stops at its limit. Put and Remove keep both orders correct by moving single positions,
 * while Assign, RemoveSince and Clear drop them so they are sorted again in one go.
 */
#include "common/HistoryIndex.h"

#include <glib.h>

#include <algorithm>
#include <numeric>

namespace velmora {

// ASCII directly (nearly every address and most titles), the rest by Unicode case folding.
std::string FoldCase(std::string_view text) {
  // Any byte at 0x80 or above is part of a multibyte UTF-8 character (or an invalid byte), so only
  // text made wholly of single bytes takes the per-byte path.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string folded(text);
    for (char& c : folded) c = g_ascii_tolower(c);
    return folded;
  }
  // Invalid bytes are mended first because g_utf8_casefold expects valid UTF-8; the folded text
  // may differ in length from the input.
  g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  g_autofree gchar* folded = g_utf8_casefold(valid, -1);
  return folded;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool HoldsAll(const std::string& folded, const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [&folded](const std::string& word) {
    return folded.find(word) != std::string::npos;
  });
}

// The later visit first; the same second: as they rank.
bool Newer(const HistoryEntry& a, const HistoryEntry& b) noexcept {
  if (a.lastVisit != b.lastVisit) return a.lastVisit > b.lastVisit;
  return RanksBefore(a, b);
}

}  // namespace

bool HoldsEveryWord(std::string_view title, std::string_view url,
                    const std::vector<std::string>& words) {
  std::string folded = FoldCase(title);
  // The line break keeps a word from matching across the end of the title and the start of the
  // address. SearchWords splits at '\n', so no word can contain one.
  folded += '\n';
  folded += FoldCase(url);
  return HoldsAll(folded, words);
}

std::vector<std::string> SearchWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  // Each pass skips the blanks, then takes one run of non-blanks. For example, "  Foo\tbar " gives
  // {"foo", "bar"}, and text made only of blanks gives no words.
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end > at) words.push_back(FoldCase(text.substr(at, end - at)));
    at = end;
  }
  return words;
}

bool RanksBefore(const HistoryEntry& a, const HistoryEntry& b) noexcept {
  // A typed visit is also counted in visits, so adding typed counts it twice. For example, 5
  // visits with 2 typed score 7 and rank above 6 untyped visits.
  const std::int64_t scoreA = a.visits + a.typed;
  const std::int64_t scoreB = b.visits + b.typed;
  if (scoreA != scoreB) return scoreA > scoreB;
  if (a.lastVisit != b.lastVisit) return a.lastVisit > b.lastVisit;
  // Addresses are unique in the index, so the final comparison by address makes the order total
  // and no two entries tie.
  return a.url < b.url;
}

void HistoryIndex::Assign(std::vector<HistoryEntry> entries) {
  Clear();
  items_.reserve(entries.size());
  positions_.reserve(entries.size());
  for (HistoryEntry& entry : entries) Put(std::move(entry));
  // The orders are made now, with the entries, not at the first key typed.
  Ranked();
}

void HistoryIndex::Put(HistoryEntry entry) {
  std::string folded = FoldCase(entry.title);
  folded += '\n';
  folded += FoldCase(entry.url);
  std::uint32_t position;
  const auto found = positions_.find(entry.url);
  if (found != positions_.end()) {
    position = found->second;
    // The old position leaves both orders before the item changes, so the binary search in Order
    // sees sorted arrays that hold no stale copy of it.
    Unorder(position);
    items_[position] = Item{std::move(entry), std::move(folded)};
  } else {
    position = static_cast<std::uint32_t>(items_.size());
    positions_.emplace(entry.url, position);
    items_.push_back(Item{std::move(entry), std::move(folded)});
  }
  Order(position);
}

const HistoryEntry* HistoryIndex::Find(std::string_view url) const {
  const auto found = positions_.find(std::string(url));
  return found != positions_.end() ? &items_[found->second].entry : nullptr;
}

bool HistoryIndex::Remove(std::string_view url) {
  const auto found = positions_.find(std::string(url));
  if (found == positions_.end()) return false;
  const std::uint32_t position = found->second;
  positions_.erase(found);
  // Unorder needs the item still in place, because the orders are searched by position before the
  // last item moves.
  Unorder(position);
  // The last item takes the place of the one removed.
  const auto last = static_cast<std::uint32_t>(items_.size() - 1);
  if (position != last) {
    items_[position] = std::move(items_.back());
    positions_[items_[position].entry.url] = position;
    if (ordered_) {
      for (auto* order : {&ranked_, &byTime_}) {
        // Positions are indices into items_, so moving the last item renumbers it. For example,
        // removing 3 of 10 items moves item 9 to slot 3, and every 9 in both orders becomes 3.
        std::replace(order->begin(), order->end(), last, position);
      }
    }
  }
  items_.pop_back();
  return true;
}

std::size_t HistoryIndex::RemoveSince(std::int64_t since) {
  std::vector<std::string> gone;
  for (const Item& item : items_) {
    if (item.entry.lastVisit >= since) gone.push_back(item.entry.url);
  }
  // One new order afterwards rather than one change of it per entry.
  ordered_ = false;
  for (const std::string& url : gone) Remove(url);
  return gone.size();
}

void HistoryIndex::Clear() {
  items_.clear();
  positions_.clear();
  ordered_ = false;
}

const std::vector<std::uint32_t>& HistoryIndex::Ranked() const {
  if (!ordered_) {
    ranked_.resize(items_.size());
    std::iota(ranked_.begin(), ranked_.end(), 0U);
    std::sort(ranked_.begin(), ranked_.end(), [this](std::uint32_t a, std::uint32_t b) {
      return RanksBefore(items_[a].entry, items_[b].entry);
    });
    // The copy starts from the ranked order, but Newer falls back to RanksBefore, so the result
    // does not depend on where the sort starts.
    byTime_ = ranked_;
    std::sort(byTime_.begin(), byTime_.end(), [this](std::uint32_t a, std::uint32_t b) {
      return Newer(items_[a].entry, items_[b].entry);
    });
    ordered_ = true;
  }
  return ranked_;
}

// A changed entry moves within the orders made, rather than making them again: two passes over
// an array of positions, where sorting 100,000 entries would take longer than a keystroke may.
void HistoryIndex::Unorder(std::uint32_t position) {
  if (!ordered_) return;
  for (auto* order : {&ranked_, &byTime_}) {
    order->erase(std::find(order->begin(), order->end(), position));
  }
}

void HistoryIndex::Order(std::uint32_t position) {
  if (!ordered_) return;
  const HistoryEntry& entry = items_[position].entry;
  // The comparator is true while an element ranks before the new entry, so lower_bound returns the
  // first place where it does not. Addresses are unique, so no element ties with the entry.
  ranked_.insert(std::lower_bound(ranked_.begin(), ranked_.end(), position,
                                  [&](std::uint32_t a, std::uint32_t) {
                                    return RanksBefore(items_[a].entry, entry);
                                  }),
                 position);
  byTime_.insert(std::lower_bound(
                     byTime_.begin(), byTime_.end(), position,
                     [&](std::uint32_t a, std::uint32_t) { return Newer(items_[a].entry, entry); }),
                 position);
}

const std::vector<std::uint32_t>& HistoryIndex::ByTime() const {
  Ranked();
  return byTime_;
}

std::vector<HistoryEntry> HistoryIndex::Walk(const std::vector<std::uint32_t>& order,
                                             std::string_view words, std::size_t limit) const {
  const std::vector<std::string> folded = SearchWords(words);
  std::vector<HistoryEntry> found;
  for (std::uint32_t position : order) {
    // A limit of 0 returns nothing. An empty word list matches every item, so the first `limit`
    // entries of the order are returned.
    if (found.size() >= limit) break;
    const Item& item = items_[position];
    if (HoldsAll(item.folded, folded)) found.push_back(item.entry);
  }
  return found;
}

std::vector<HistoryEntry> HistoryIndex::Search(std::string_view words, std::size_t limit) const {
  return Walk(Ranked(), words, limit);
}

std::vector<HistoryEntry> HistoryIndex::Newest(std::string_view words, std::size_t limit) const {
  return Walk(ByTime(), words, limit);
}

}  // namespace velmora
