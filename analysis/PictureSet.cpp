// One entry per picture across pages: entries that meet are taken back apart into the forms a
// census would list (the picture shown, each other address with its size) and put together again
// by OnePerPicture, so a set of pages follows the same rules as one page.
#include "analysis/PictureSet.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/TextSearch.h"

namespace velmora {

namespace {

// An address as pictures compare: ComparableAddress without the fragment (a data: URL whole).
std::string PictureKey(const std::string& url) {
  std::string key = ComparableAddress(url);
  if (!text::StartsWithNoCase(key, "data:")) key.resize(std::min(key.size(), key.find('#')));
  return key;
}

// The picture's address and every other.
std::vector<const std::string*> AddressesOf(const PictureEntry& entry) {
  std::vector<const std::string*> addresses{&entry.picture.url};
  for (const PictureVariant& other : entry.others) addresses.push_back(&other.url);
  return addresses;
}

// The forms an entry was made of, as OnePerPicture reads them: the picture shown, with its other
// addresses of unknown size among its alsoAt, and each other address of known size as a form of
// its own. A picture shown at an unknown size stands because a thumbnail links to it: the links
// from its sized forms keep it standing.
void AddForms(const PictureEntry& entry, std::vector<CensusImage>& forms,
              std::vector<ThumbnailLink>& links) {
  CensusImage shown = entry.picture;
  shown.alsoAt.clear();
  const bool linked = shown.width <= 0;
  std::vector<CensusImage> sized;
  for (const PictureVariant& other : entry.others) {
    if (other.width > 0) {
      CensusImage form;
      form.url = other.url;
      form.name = ImageFileName(other.url);
      form.kind = shown.kind;
      form.width = other.width;
      form.height = other.height;
      sized.push_back(std::move(form));
      if (linked) {
        links.push_back({other.url, shown.url});
        continue;
      }
    }
    shown.alsoAt.push_back(other.url);
  }
  forms.push_back(std::move(shown));
  forms.insert(forms.end(), std::make_move_iterator(sized.begin()),
               std::make_move_iterator(sized.end()));
}

}  // namespace

void PictureSet::AddPage(std::vector<PictureEntry> entries, const std::string& page) {
  for (PictureEntry& entry : entries) {
    entry.page = page;
    Join(std::move(entry), {}, {});
  }
}

void PictureSet::AddLinkedPage(std::vector<PictureEntry> entries, const std::string& page,
                               const std::string& thumbnail, std::optional<std::size_t> lead) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PictureEntry& entry = entries[i];
    entry.page = page;
    const std::optional<std::size_t> small = i == lead ? Find(thumbnail) : std::nullopt;
    if (!small) {
      Join(std::move(entry), {}, {});
      continue;
    }
    // The thumbnail's address as its entry writes it, for OnePerPicture to find.
    const std::string key = PictureKey(thumbnail);
    std::string written = thumbnail;
    for (const std::string* address : AddressesOf(entries_[*small])) {
      if (PictureKey(*address) == key) written = *address;
    }
    std::vector<ThumbnailLink> link{{written, entry.picture.url}};
    Join(std::move(entry), {*small}, std::move(link));
  }
}

bool PictureSet::FillIn(const std::string& address, const CensusImage& loaded) {
  const std::optional<std::size_t> at = Find(address);
  if (!at) return false;
  if (PictureKey(entries_[*at].picture.url) != PictureKey(address)) {
    // Another form of a picture shown larger: it joins as the form it is, with all it knows.
    PictureEntry form{loaded, {}, entries_[*at].page};
    form.picture.url = address;
    form.picture.alsoAt.clear();
    if (PictureKey(loaded.url) != PictureKey(address)) {
      form.others.push_back({loaded.url, loaded.width, loaded.height});
    }
    Join(std::move(form), {*at}, {});
    return true;
  }
  PictureEntry entry = entries_[*at];
  CensusImage& picture = entry.picture;
  if (loaded.width > 0) {
    picture.width = loaded.width;
    picture.height = loaded.height;
  }
  if (!loaded.type.empty()) picture.type = loaded.type;
  if (loaded.bytes > 0) picture.bytes = loaded.bytes;
  if (!loaded.contentHash.empty()) picture.contentHash = loaded.contentHash;
  if (!loaded.meta.Empty()) picture.meta = loaded.meta;
  picture.loaded = picture.loaded || loaded.loaded;
  const std::string key = PictureKey(loaded.url);
  const std::vector<const std::string*> addresses = AddressesOf(entry);
  if (std::none_of(addresses.begin(), addresses.end(),
                   [&](const std::string* a) { return PictureKey(*a) == key; })) {
    entry.others.push_back({loaded.url, loaded.width, loaded.height});
  }
  entries_[*at] = std::move(entry);
  std::vector<std::size_t> parts = Sharing(entries_[*at]);
  parts.push_back(*at);
  Combine(std::move(parts), std::nullopt, {});
  return true;
}

std::optional<std::size_t> PictureSet::Find(const std::string& url) const {
  const auto found = byAddress_.find(PictureKey(url));
  if (found == byAddress_.end()) return std::nullopt;
  return found->second;
}

bool PictureSet::Holds(const PictureEntry& entry) const {
  return !Sharing(entry).empty();
}

std::size_t PictureSet::UnchangedBefore(std::uint64_t version) const noexcept {
  std::size_t unchanged = entries_.size();
  for (std::uint64_t v = version; v < version_; ++v) {
    unchanged = std::min(unchanged, changedFrom_[v]);
  }
  return unchanged;
}

std::vector<std::size_t> PictureSet::Sharing(const PictureEntry& entry) const {
  std::vector<std::size_t> found;
  for (const std::string* address : AddressesOf(entry)) {
    if (const auto at = byAddress_.find(PictureKey(*address)); at != byAddress_.end()) {
      found.push_back(at->second);
    }
  }
  if (!entry.picture.contentHash.empty()) {
    if (const auto at = byHash_.find(entry.picture.contentHash); at != byHash_.end()) {
      found.push_back(at->second);
    }
  }
  return found;
}

void PictureSet::Join(PictureEntry entry, std::vector<std::size_t> with,
                      std::vector<ThumbnailLink> links) {
  std::vector<std::size_t> parts = Sharing(entry);
  parts.insert(parts.end(), with.begin(), with.end());
  Combine(std::move(parts), std::move(entry), std::move(links));
}

void PictureSet::Combine(std::vector<std::size_t> parts, std::optional<PictureEntry> incoming,
                         std::vector<ThumbnailLink> links) {
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  if (parts.empty()) {
    if (!incoming) return;
    entries_.push_back(std::move(*incoming));
    Index(entries_.size() - 1);
    Changed(entries_.size() - 1);
    return;
  }
  // The forms of all, the set's first, in their order; the page each picture was found on.
  std::vector<CensusImage> forms;
  std::vector<ThumbnailLink> formLinks;
  std::unordered_map<std::string, std::string> pageOf;
  const auto take = [&](const PictureEntry& part) {
    AddForms(part, forms, formLinks);
    pageOf.emplace(part.picture.url, part.page);
  };
  for (const std::size_t at : parts) take(entries_[at]);
  if (incoming) take(*incoming);
  for (const std::size_t at : parts) {
    for (const std::string* address : AddressesOf(entries_[at])) {
      pageOf.emplace(*address, entries_[at].page);
    }
  }
  formLinks.insert(formLinks.end(), links.begin(), links.end());
  // One spelling per address (the set's, where a page wrote one otherwise), for OnePerPicture
  // joins the forms that share an address as written.
  std::unordered_map<std::string, std::string> spelling;
  const auto spell = [&spelling](std::string& url) {
    const auto [first, added] = spelling.emplace(PictureKey(url), url);
    if (!added) url = first->second;
  };
  for (CensusImage& form : forms) {
    spell(form.url);
    for (std::string& url : form.alsoAt) spell(url);
  }
  for (ThumbnailLink& link : formLinks) {
    spell(link.thumbnailUrl);
    spell(link.targetUrl);
  }
  std::vector<PictureEntry> joined = OnePerPicture(forms, formLinks);
  for (PictureEntry& entry : joined) {
    const auto page = pageOf.find(entry.picture.url);
    entry.page = page != pageOf.end() ? page->second : incoming ? incoming->page : std::string();
  }

  // The joined entries take the places of the parts, in order; more are added at the end, and
  // the places of fewer are given up.
  const std::size_t kept = std::min(parts.size(), joined.size());
  for (std::size_t i = 0; i < kept; ++i) entries_[parts[i]] = std::move(joined[i]);
  for (std::size_t i = kept; i < joined.size(); ++i) entries_.push_back(std::move(joined[i]));
  for (std::size_t i = parts.size(); i-- > kept;) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(parts[i]));
  }
  if (joined.size() == 1 && parts.size() == 1) {
    Index(parts.front());
  } else {
    Reindex();
  }
  Changed(parts.front());
}

void PictureSet::Index(std::size_t at) {
  for (const std::string* address : AddressesOf(entries_[at])) {
    byAddress_[PictureKey(*address)] = at;
  }
  if (!entries_[at].picture.contentHash.empty()) byHash_[entries_[at].picture.contentHash] = at;
}

void PictureSet::Reindex() {
  byAddress_.clear();
  byHash_.clear();
  for (std::size_t at = entries_.size(); at-- > 0;) Index(at);
}

void PictureSet::Changed(std::size_t from) {
  ++version_;
  changedFrom_.push_back(from);
}

}  // namespace velmora
