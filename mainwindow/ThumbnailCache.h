// The thumbnails of the Images grid. They come from the bytes the engine holds (the grid never
// asks the server for a picture), for what is on screen first and then the screen after it, a few
// at a time on a worker thread, each decoded at thumbnail size only (hosted/Thumbnail.h). At most
// kKept are kept: the one seen on screen least recently goes first.
#pragma once

#include <gdkmm/pixbuf.h>
#include <sigc++/signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hosted/BrowserControl.h"

namespace velmora {

class ThumbnailCache {
 public:
  static constexpr int kSide = 128;
  static constexpr std::size_t kKept = 300;
  static constexpr std::size_t kMadeAtOnce = 2;

  // A picture whose thumbnail is wanted: its address, the addresses its bytes may be had at (its
  // own first, then its other forms), and whether it is on screen now.
  struct Wanted {
    std::string url;
    std::vector<std::string> forms;
    bool onScreen = false;
  };

  // Thumbnails are made from the bytes `page` holds.
  explicit ThumbnailCache(BrowserControl& page);
  ~ThumbnailCache();
  ThumbnailCache(const ThumbnailCache&) = delete;
  ThumbnailCache& operator=(const ThumbnailCache&) = delete;

  // The thumbnail kept for the picture at `url`; null when none can be made; nothing when none
  // has been made yet.
  std::optional<Glib::RefPtr<Gdk::Pixbuf>> Find(const std::string& url) const;
  // The pictures wanted now, in the order they are wanted, instead of those wanted before: one
  // kept counts as just seen when it is on screen; the others are made in this order.
  void Want(std::vector<Wanted> pictures);
  // What is shown changed: nothing is wanted until Want says, and a picture that got no thumbnail
  // is tried again when it is next wanted (the engine may hold its bytes by now).
  void Restart();
  // A new page: nothing is kept or made any more.
  void Clear();
  // Thumbnails kept now.
  std::size_t Kept() const noexcept { return recent_.size(); }

  // The picture at `url` has its thumbnail now, or lost it (null: none, or no longer kept).
  sigc::signal<void(const std::string& url, const Glib::RefPtr<Gdk::Pixbuf>& thumbnail)> Changed;

 private:
  void MakeMore();
  void Make(const Wanted& picture);
  void Made(const std::string& url, Glib::RefPtr<Gdk::Pixbuf> thumbnail);

  BrowserControl& page_;
  // Thumbnails kept, by url (null: none can be made), and the order they were last seen in (most
  // recent first).
  struct KeptThumbnail {
    Glib::RefPtr<Gdk::Pixbuf> thumbnail;
    std::list<std::string>::iterator recent;
  };
  std::unordered_map<std::string, KeptThumbnail> kept_;
  std::list<std::string> recent_;
  // What waits to be made (the next one last), and what is being made with its cancel.
  std::vector<Wanted> wanted_;
  std::unordered_map<std::string, std::function<void()>> making_;
  bool starting_ = false;
  // Answers for a page before, or after the cache is gone, find this changed or expired.
  std::shared_ptr<ThumbnailCache*> self_;
  std::uint64_t generation_ = 0;
};

}  // namespace velmora
