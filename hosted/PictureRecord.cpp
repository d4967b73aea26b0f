/*
 * Records the pictures a page loads. Follow watches a web resource; when it finishes, an error
 * status or non-picture type drops it, and the rest wait in a queue read at most four at a time
 * through ReadResourceBytes. ReadPictureFacts decides whether the bytes are a picture, and kept
 * entries are indexed by both their final and request URL. Origins and generated URLs reported by
 * the page give each picture its kind when Pictures is called. Clear bumps page_ so reads begun
 * for an earlier page are thrown away, and self_ lets callbacks notice a destroyed record; each
 * followed, waiting or kept resource holds one reference, released on every path.
 */
#include "hosted/PictureRecord.h"

#include <glibmm/utility.h>
#include <webkit2/webkit2.h>

#include "hosted/PictureFacts.h"
#include "hosted/ResourceBytes.h"

namespace velmora {

namespace {

// Resources whose bytes are looked at together; the others wait their turn, so a page of a
// thousand pictures does not ask the web process for all their bytes at once.
constexpr std::size_t kReadsAtOnce = 4;

// A text the engine hands over, "" for none.
constexpr auto& Text = Glib::convert_const_gchar_ptr_to_stdstring;

}  // namespace

// Static signal handlers whose user data is the record that connected them.
struct PictureRecord::Followed {
  static void on_resource_finished(WebKitWebResource* resource, gpointer data) {
    static_cast<PictureRecord*>(data)->Finished(resource);
  }
  static void on_resource_failed(WebKitWebResource* resource, GError*, gpointer data) {
    auto* record = static_cast<PictureRecord*>(data);
    // A failed resource never finishes, so both handlers are disconnected.
    g_signal_handlers_disconnect_by_data(resource, record);
    // Only a resource still followed holds the reference taken in Follow.
    if (record->followed_.erase(resource) != 0) g_object_unref(resource);
  }
};

// Callbacks hold weak copies of self_; once it is gone they know the record is too.
PictureRecord::PictureRecord() : self_(std::make_shared<PictureRecord*>(this)) {}

PictureRecord::~PictureRecord() {
  // Dropped first, so every pending callback finds its owner expired and only releases its own
  // resource.
  self_.reset();
  Clear();
}

void PictureRecord::Clear() {
  // Reads already in flight carry the old page number and are discarded when they return.
  ++page_;
  for (auto& [resource, url] : followed_) {
    g_signal_handlers_disconnect_by_data(resource, this);
    g_object_unref(resource);
  }
  followed_.clear();
  for (Waiting& waiting : waiting_) g_object_unref(waiting.resource);
  waiting_.clear();
  for (Entry& entry : entries_) g_object_unref(entry.resource);
  entries_.clear();
  byUrl_.clear();
  origins_.clear();
  generated_.clear();
  for (auto& [url, adopted] : adopted_) g_bytes_unref(adopted.bytes);
  adopted_.clear();
  // Reads in flight for the old page never reach Read, so their slots are given back here.
  reading_ = 0;
  dropped_ = 0;
}

void PictureRecord::Follow(WebKitWebResource* resource) {
  // One reference and one pair of handlers per resource, however often it is followed.
  if (followed_.count(resource) != 0) return;
  // The URI when followed is kept as the request URL; the resource's URI when it finishes may
  // differ, and both are recorded.
  followed_.emplace(WEBKIT_WEB_RESOURCE(g_object_ref(resource)),
                    Text(webkit_web_resource_get_uri(resource)));
  g_signal_connect(resource, "finished", G_CALLBACK(Followed::on_resource_finished), this);
  g_signal_connect(resource, "failed", G_CALLBACK(Followed::on_resource_failed), this);
}

void PictureRecord::Finished(WebKitWebResource* resource) {
  // Disconnects the "failed" handler as well.
  g_signal_handlers_disconnect_by_data(resource, this);
  const auto found = followed_.find(resource);
  // No longer followed (Clear ran): nothing is owned here.
  if (found == followed_.end()) return;
  const std::string requestUrl = std::move(found->second);
  followed_.erase(found);

  WebKitURIResponse* response = webkit_web_resource_get_response(resource);
  // Without a response the status is 0 and the type "", which MayBePicture accepts as saying
  // nothing.
  const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
  const std::string type = response ? Text(webkit_uri_response_get_mime_type(response)) : "";
  // An error page (a picture that is gone) is no picture; a type that is something else
  // (a script, a style sheet, a document) is not looked at.
  if (status >= 400 || !MayBePicture(type)) {
    g_object_unref(resource);
    return;
  }
  // The reference passes to Examine.
  Examine(resource, requestUrl, type);
}

void PictureRecord::Examine(WebKitWebResource* resource, const std::string& requestUrl,
                            const std::string& responseType) {
  // Already held under either URL: no read is spent on it.
  if (Holds(requestUrl) || Holds(Text(webkit_web_resource_get_uri(resource)))) {
    g_object_unref(resource);
    return;
  }
  // The queue takes over the reference.
  waiting_.push_back({resource, requestUrl, responseType});
  StartNextRead();
}

void PictureRecord::StartNextRead() {
  while (reading_ < kReadsAtOnce && !waiting_.empty()) {
    Waiting next = std::move(waiting_.front());
    // First come, first read.
    waiting_.erase(waiting_.begin());
    ++reading_;
    ReadResourceBytes(next.resource, [owner = std::weak_ptr<PictureRecord*>(self_), page = page_,
                                      next](GBytes* bytes, const GError*) {
      const std::shared_ptr<PictureRecord*> record = owner.lock();
      if (!record || (*record)->page_ != page) {
        // A stale read keeps nothing: its resource is released and reading_ is left alone, as
        // Clear already reset it or the record is gone.
        g_object_unref(next.resource);
        return;
      }
      (*record)->Read(next, bytes);
    });
  }
}

void PictureRecord::Read(const Waiting& read, GBytes* bytes) {
  // Frees the slot before anything else, so the next read can start.
  --reading_;
  // With the default hashing, so the entry gets its content hash.
  PictureFacts facts = ReadPictureFacts(bytes, read.responseType);
  if (facts.type.empty()) {
    g_object_unref(read.resource);
  } else {
    LoadedPicture picture;
    picture.url = Text(webkit_web_resource_get_uri(read.resource));
    // Set only when the final URL differs from the requested one.
    if (read.requestUrl != picture.url) picture.requestUrl = read.requestUrl;
    picture.mimeType = std::move(facts.type);
    picture.bytes = ViewOf(bytes).size();
    picture.contentHash = std::move(facts.contentHash);
    picture.width = facts.width;
    picture.height = facts.height;
    picture.meta = std::move(facts.meta);
    Keep(read.resource, std::move(picture));
  }
  // The next read starts whether or not this one was kept.
  StartNextRead();
}

void PictureRecord::Keep(WebKitWebResource* resource, LoadedPicture picture) {
  // Checked again: another read may have kept the same URL while this one was in flight.
  if (Holds(picture.url) || (!picture.requestUrl.empty() && Holds(picture.requestUrl))) {
    g_object_unref(resource);
    return;
  }
  if (entries_.size() >= kMaxPictures) {
    g_object_unref(resource);
    // LimitReached fires once per page, since dropped_ goes back to 0 in Clear.
    if (++dropped_ == 1) LimitReached.emit();
    return;
  }
  const std::size_t index = entries_.size();
  // Both URLs point to the same index; neither was held, so neither is overwritten.
  byUrl_.emplace(picture.url, index);
  if (!picture.requestUrl.empty()) byUrl_.emplace(picture.requestUrl, index);
  entries_.push_back({resource, std::move(picture)});
  PictureAdded.emit();
}

void PictureRecord::NoteOrigin(const std::string& url, const std::string& initiator,
                               const std::string& frame) {
  // The first report of a URL wins: a picture is asked for once, by whoever came first.
  origins_.emplace(url, Origin{initiator, frame});
}

void PictureRecord::NoteGenerated(const std::vector<std::string>& urls) {
  generated_.insert(urls.begin(), urls.end());
}

// `frame` must not be null; it is set only when an origin is found. The request URL is tried
// first, as that is what the page asked for.
ImageKind PictureRecord::KindOf(const LoadedPicture& picture, std::string* frame) const {
  auto origin = origins_.find(picture.requestUrl.empty() ? picture.url : picture.requestUrl);
  if (origin == origins_.end()) origin = origins_.find(picture.url);
  const bool generated =
      generated_.count(picture.url) != 0 || generated_.count(picture.requestUrl) != 0;
  if (origin == origins_.end()) return generated ? ImageKind::Generated : ImageKind::Loaded;
  const Origin& o = origin->second;
  *frame = o.frame;
  // A report from a frame makes it Frame whatever the initiator.
  if (!o.frame.empty()) return ImageKind::Frame;
  if (o.initiator == "link") return ImageKind::Icon;
  if (o.initiator == "object" || o.initiator == "embed") return ImageKind::Object;
  // A CSS picture reported as generated counts as Generated, not Background.
  if (o.initiator == "css") return generated ? ImageKind::Generated : ImageKind::Background;
  if (o.initiator == "img" || o.initiator == "image" || o.initiator == "input") {
    return ImageKind::Img;
  }
  return generated ? ImageKind::Generated : ImageKind::Loaded;
}

// Kinds are worked out at each call, so later reports change the kinds of pictures already
// returned.
std::vector<LoadedPicture> PictureRecord::Pictures(std::size_t from) const {
  std::vector<LoadedPicture> pictures;
  if (from >= entries_.size()) return pictures;
  pictures.reserve(entries_.size() - from);
  for (auto entry = entries_.begin() + static_cast<std::ptrdiff_t>(from); entry != entries_.end();
       ++entry) {
    LoadedPicture picture = entry->picture;
    picture.kind = KindOf(picture, &picture.frame);
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

std::size_t PictureRecord::OwnBytes() const {
  // A node of a hash map: its value, the next pointer and the cached hash; a bucket pointer each.
  constexpr std::size_t kNodeOverhead = 2 * sizeof(void*);
  std::size_t bytes = sizeof(*this) + entries_.capacity() * sizeof(Entry);
  for (const Entry& entry : entries_) {
    const LoadedPicture& p = entry.picture;
    for (const std::string* text : {&p.url, &p.requestUrl, &p.mimeType, &p.frame, &p.contentHash}) {
      // A string of up to 15 characters is taken to fit its own buffer; beyond that its capacity
      // plus the terminator is counted.
      if (text->capacity() > 15) bytes += text->capacity() + 1;  // beyond the string's own buffer
    }
  }
  for (const auto& [url, index] : byUrl_) {
    bytes += sizeof(std::pair<const std::string, std::size_t>) + kNodeOverhead +
             (url.capacity() > 15 ? url.capacity() + 1 : 0);
  }
  for (const auto& [url, origin] : origins_) {
    bytes += sizeof(std::pair<const std::string, Origin>) + kNodeOverhead + url.size() +
             origin.initiator.size() + origin.frame.size();
  }
  // The bucket arrays of both maps.
  bytes += (byUrl_.bucket_count() + origins_.bucket_count()) * sizeof(void*);
  return bytes;
}

const PictureRecord::Entry* PictureRecord::Find(const std::string& url) const {
  const auto found = byUrl_.find(url);
  // Indexes stay valid until Clear; the pointer is good only until entries_ next grows.
  return found == byUrl_.end() ? nullptr : &entries_[found->second];
}

bool PictureRecord::Holds(const std::string& url) const {
  // An adopted URL counts as held, so the page's own load of it is not recorded again.
  return Find(url) != nullptr || adopted_.contains(url);
}

void PictureRecord::Adopt(const std::string& url, GBytes* bytes, const std::string& mimeType) {
  // A URL the page already loaded keeps its entry and is not adopted.
  if (bytes == nullptr || url.empty() || Find(url) != nullptr) return;
  auto [at, added] = adopted_.try_emplace(url, Adopted{g_bytes_ref(bytes), mimeType});
  if (!added) {
    // Adopting again replaces the bytes, dropping the reference to the old ones.
    g_bytes_unref(at->second.bytes);
    at->second = Adopted{g_bytes_ref(bytes), mimeType};
  }
}

void PictureRecord::Bytes(const std::string& url, BytesDone done) {
  const Entry* entry = Find(url);
  // Adopted bytes are used only for a URL with no entry.
  if (const auto adopted = adopted_.find(url); !entry && adopted != adopted_.end()) {
    done(adopted->second.bytes, adopted->second.mimeType, "");
    return;
  }
  if (!entry) {
    done(nullptr, "", "the page has not loaded it");
    return;
  }
  const std::string mimeType = entry->picture.mimeType;
  // The bytes are asked of the engine at each call; the type is copied so the callback needs
  // nothing of the record.
  ReadResourceBytes(entry->resource, [owner = std::weak_ptr<PictureRecord*>(self_), mimeType,
                                      done = std::move(done)](GBytes* bytes, const GError* error) {
    // For a destroyed record `done` is never called.
    if (owner.expired()) return;
    if (bytes == nullptr) {
      done(nullptr, mimeType, error != nullptr ? error->message : "the engine no longer holds it");
    } else {
      done(bytes, mimeType, "");
    }
  });
}

}  // namespace velmora
