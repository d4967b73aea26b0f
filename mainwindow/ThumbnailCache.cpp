/*
 * Makes and keeps the thumbnails of the Images grid. Want queues the pictures not yet kept, and
 * MakeMore starts at most kMadeAtOnce makes at a time. Make takes the bytes from a data address or
 * from the first form the engine holds, and has them decoded later. Made keeps the result, emits
 * Changed, evicts the least recently seen beyond kKept, and starts the next make. Late answers are
 * dropped through the weak `self_`, a per-make cancel flag and `generation_`.
 */
#include "mainwindow/ThumbnailCache.h"

#include <algorithm>
#include <utility>

#include "common/KeptFiles.h"
#include "hosted/PictureFacts.h"
#include "hosted/Thumbnail.h"

namespace velmora {

namespace {

// Asks the engine for the bytes of each form of a picture in turn from the `next`-th, until it
// holds one's; `found` gets them, or null when it holds none.
void FindHeldForm(BrowserControl& page, std::shared_ptr<const std::vector<std::string>> forms,
                  std::size_t next, std::shared_ptr<bool> cancelled,
                  std::function<void(const BrowserControl::Bytes& bytes)> found) {
  if (*cancelled) return;
  // Every form has been tried: `found` gets empty bytes, which Make turns into a null thumbnail,
  // kept as "none can be made".
  if (next >= forms->size()) return found({});
  // Each form is asked only after the answer for the one before it comes, so the chain moves
  // forward one answer at a time.
  page.HeldBytes((*forms)[next], [&page, forms, next, cancelled, found](const auto& bytes) {
    if (bytes) return found(bytes);
    FindHeldForm(page, forms, next + 1, cancelled, found);
  });
}

}  // namespace

ThumbnailCache::ThumbnailCache(BrowserControl& page)
    : page_(page), self_(std::make_shared<ThumbnailCache*>(this)) {}

// `self_` is reset first so that a finish arriving later finds its owner expired. Only after that
// is each running make cancelled.
ThumbnailCache::~ThumbnailCache() {
  self_.reset();
  for (auto& [url, cancel] : making_) cancel();
}

std::optional<Glib::RefPtr<Gdk::Pixbuf>> ThumbnailCache::Find(const std::string& url) const {
  const auto kept = kept_.find(url);
  if (kept == kept_.end()) return std::nullopt;
  return kept->second.thumbnail;
}

void ThumbnailCache::Want(std::vector<Wanted> pictures) {
  wanted_.clear();
  for (Wanted& picture : pictures) {
    const auto kept = kept_.find(picture.url);
    if (kept == kept_.end()) {
      wanted_.push_back(std::move(picture));
    } else if (kept->second.thumbnail && picture.onScreen) {
      // Only entries with a thumbnail have a valid `recent` position; null ones hold
      // `recent_.end()`, which splice cannot move. Splice moves the node to the front without
      // copying it.
      recent_.splice(recent_.begin(), recent_, kept->second.recent);
    }
  }
  // Taken from the back: the first wanted goes last.
  std::reverse(wanted_.begin(), wanted_.end());
  // For wanted A, B, C, `wanted_` now holds C, B, A, so MakeMore's pop_back makes A first.
  MakeMore();
}

void ThumbnailCache::Restart() {
  wanted_.clear();
  // Null entries are dropped so they are tried again. They are not in `recent_`, so erasing them
  // leaves it consistent.
  for (auto it = kept_.begin(); it != kept_.end();) {
    it = it->second.thumbnail ? std::next(it) : kept_.erase(it);
  }
}

void ThumbnailCache::Clear() {
  // Bumping the generation makes finish drop any answer from a make started before this point.
  ++generation_;
  for (auto& [url, cancel] : making_) cancel();
  making_.clear();
  kept_.clear();
  recent_.clear();
  wanted_.clear();
}

void ThumbnailCache::MakeMore() {
  // Make can reach Made, and so MakeMore, synchronously (no forms, or no answer needed). The flag
  // stops that nested call from running a second loop over `wanted_`.
  if (starting_) return;
  starting_ = true;
  while (making_.size() < kMadeAtOnce && !wanted_.empty()) {
    const Wanted next = std::move(wanted_.back());
    wanted_.pop_back();
    // Skips duplicates in the list and pictures already kept or in progress.
    if (kept_.count(next.url) != 0 || making_.count(next.url) != 0) continue;
    Make(next);
  }
  starting_ = false;
}

void ThumbnailCache::Make(const Wanted& picture) {
  const std::string url = picture.url;
  const std::uint64_t generation = generation_;
  auto cancelled = std::make_shared<bool>(false);
  auto cancelDecode = std::make_shared<std::function<void()>>();
  making_[url] = [cancelled, cancelDecode] {
    *cancelled = true;
    if (*cancelDecode) (*cancelDecode)();
  };
  const auto finish = [owner = std::weak_ptr<ThumbnailCache*>(self_), url, generation,
                       cancelled](Glib::RefPtr<Gdk::Pixbuf> thumbnail) {
    const auto cache = owner.lock();
    // Drops the answer when the cache is gone, the make was cancelled, or Clear ran since it
    // began.
    if (!cache || *cancelled || (*cache)->generation_ != generation) return;
    (*cache)->Made(url, std::move(thumbnail));
  };
  const auto decode = [finish, cancelDecode](const BrowserControl::Bytes& bytes) {
    *cancelDecode = MakeThumbnailLater(bytes, kSide, finish);
  };
  if (std::optional<DataUri> data = DecodeDataUri(url)) {
    decode(TakeBytes(std::move(data->bytes)));
    return;
  }
  // The first of its forms whose bytes the engine holds.
  FindHeldForm(page_, std::make_shared<const std::vector<std::string>>(picture.forms), 0, cancelled,
               [decode, finish](const BrowserControl::Bytes& bytes) {
                 bytes ? decode(bytes) : finish(Glib::RefPtr<Gdk::Pixbuf>());
               });
}

void ThumbnailCache::Made(const std::string& url, Glib::RefPtr<Gdk::Pixbuf> thumbnail) {
  making_.erase(url);
  // A null thumbnail is kept but stays out of `recent_`, so it never counts toward kKept or evicts
  // anything.
  KeptThumbnail kept{thumbnail, recent_.end()};
  if (thumbnail) {
    recent_.push_front(url);
    kept.recent = recent_.begin();
  }
  kept_[url] = kept;
  Changed.emit(url, thumbnail);
  // The one seen least recently goes back to its placeholder.
  while (recent_.size() > kKept) {
    const std::string oldest = recent_.back();
    recent_.pop_back();
    kept_.erase(oldest);
    Changed.emit(oldest, Glib::RefPtr<Gdk::Pixbuf>());
  }
  // Made frees a slot in `making_`, so the next wanted picture can start.
  MakeMore();
}

}  // namespace velmora
