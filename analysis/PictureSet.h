// The pictures of several pages as one set: one entry per picture across its sizes and pages,
// by the rules of OnePerPicture (PictureEntries.h). A walk over a gallery (PageWalk.h) adds each
// page's entries as the page arrives; a grid shows Entries() and asks what changed since it last
// looked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/PictureEntries.h"

namespace velmora {

class PictureSet {
 public:
  // The entries of one page, each given `page`. An entry that shares an address (its picture's
  // or one of its others', compared as ComparableAddress makes them) or its content hash with
  // entries of the set becomes one entry with them, where the first of them stood; the largest
  // form stands. Any other is added at the end.
  void AddPage(std::vector<PictureEntry> entries, const std::string& page);

  // The entries of a page that the thumbnail at `thumbnail` (an address of an entry of the set)
  // led to, added as AddPage adds them, with `lead` among them joined with the thumbnail's entry
  // (the thumbnail becomes one of its others; the larger stands, as OnePerPicture joins a
  // thumbnail and the picture it links to).
  void AddLinkedPage(std::vector<PictureEntry> entries, const std::string& page,
                     const std::string& thumbnail, std::optional<std::size_t> lead);

  // A picture loaded on its own (the page its address gave): its size, type, bytes, hash and
  // metadata go to the entry that shows `address`, which keeps its place and page; the picture's
  // own address joins its others when it differs (a redirect). When `address` is one of an entry's
  // others, the picture joins that entry as that form (the larger stands). False when no entry has
  // `address`.
  bool FillIn(const std::string& address, const CensusImage& loaded);

  const std::vector<PictureEntry>& Entries() const noexcept { return entries_; }
  std::size_t Size() const noexcept { return entries_.size(); }

  // The entry that has the picture at `url` (its picture or one of its others), by
  // ComparableAddress; nothing when none has.
  std::optional<std::size_t> Find(const std::string& url) const;

  // True when an entry has one of the entry's addresses or its content hash.
  bool Holds(const PictureEntry& entry) const;

  // Grows by one each time Entries() changes.
  std::uint64_t Version() const noexcept { return version_; }
  // How many entries at the front are as they were at `version`: a grid that showed that version
  // keeps those and makes the rest again. Entries().size() when nothing changed since.
  std::size_t UnchangedBefore(std::uint64_t version) const noexcept;

 private:
  // Adds one entry: joined with `with` (indexes of the set) and with whatever shares an address
  // or the hash with it, by address and by `links`.
  void Join(PictureEntry entry, std::vector<std::size_t> with, std::vector<ThumbnailLink> links);
  // Puts the entries at `parts` and `incoming` together again as OnePerPicture joins their forms.
  void Combine(std::vector<std::size_t> parts, std::optional<PictureEntry> incoming,
               std::vector<ThumbnailLink> links);
  void Index(std::size_t at);
  void Reindex();
  void Changed(std::size_t from);
  std::vector<std::size_t> Sharing(const PictureEntry& entry) const;

  std::vector<PictureEntry> entries_;
  std::unordered_map<std::string, std::size_t> byAddress_;
  std::unordered_map<std::string, std::size_t> byHash_;
  std::uint64_t version_ = 0;
  // For each version after the first, the first entry it changed.
  std::vector<std::size_t> changedFrom_;
};

}  // namespace velmora
