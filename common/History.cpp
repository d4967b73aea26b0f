#include "common/History.h"

#include <glib.h>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "common/SqliteFile.h"
#include "common/XdgFolders.h"

namespace velmora {

namespace {

constexpr const char* kUrls =
    "CREATE TABLE urls(id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT NOT NULL, "
    "visit_count INTEGER NOT NULL, typed_count INTEGER NOT NULL, last_visit INTEGER NOT NULL)";
// A visit's `url` is the id of its address in urls.
constexpr const char* kVisits =
    "CREATE TABLE visits(id INTEGER PRIMARY KEY, url INTEGER NOT NULL, time INTEGER NOT NULL, "
    "typed INTEGER NOT NULL)";
constexpr const char* kVisitsByUrl = "CREATE INDEX visits_by_url ON visits(url)";
constexpr const char* kVisitsByTime = "CREATE INDEX visits_by_time ON visits(time)";

constexpr const char* kAll = "SELECT url, title, visit_count, typed_count, last_visit FROM urls";
constexpr const char* kAddVisit =
    "INSERT INTO urls(url, title, visit_count, typed_count, last_visit) VALUES(?1, ?2, 1, ?3, ?4) "
    "ON CONFLICT(url) DO UPDATE SET visit_count = visit_count + 1, "
    "typed_count = typed_count + excluded.typed_count, "
    "last_visit = max(last_visit, excluded.last_visit), "
    "title = CASE WHEN excluded.title = '' THEN title ELSE excluded.title END";
constexpr const char* kAddVisitTime =
    "INSERT INTO visits(url, time, typed) SELECT id, ?2, ?3 FROM urls WHERE url = ?1";
constexpr const char* kSetTitle = "UPDATE urls SET title = ?2 WHERE url = ?1";
constexpr const char* kRemoveVisits =
    "DELETE FROM visits WHERE url IN (SELECT id FROM urls WHERE url = ?1)";
constexpr const char* kRemoveUrl = "DELETE FROM urls WHERE url = ?1";
constexpr const char* kClearVisitsSince = "DELETE FROM visits WHERE time >= ?1";
// The addresses visited since then count what visits they have left.
constexpr const char* kRecount =
    "UPDATE urls SET "
    "visit_count = (SELECT count(*) FROM visits WHERE visits.url = urls.id), "
    "typed_count = (SELECT count(*) FROM visits WHERE visits.url = urls.id AND typed <> 0), "
    "last_visit = coalesce((SELECT max(time) FROM visits WHERE visits.url = urls.id), 0) "
    "WHERE last_visit >= ?1";
constexpr const char* kRemoveUnvisited = "DELETE FROM urls WHERE visit_count = 0";
constexpr const char* kClearVisits = "DELETE FROM visits";
constexpr const char* kClearUrls = "DELETE FROM urls";

// How long an address typed waits for its visit.
constexpr std::chrono::seconds kTypedWait{60};

SqliteSchema Schema() {
  SqliteSchema schema;
  schema.version = 1;
  schema.tables = {{"urls", kUrls}, {"visits", kVisits}};
  schema.indexes = {kVisitsByUrl, kVisitsByTime};
  schema.name = "The history";
  schema.lost = "The pages visited are not remembered";
  return schema;
}

// Every entry of the file; nothing when it cannot be read (`status` says why).
std::optional<std::vector<HistoryEntry>> ReadAll(sqlite3* db, int& status) {
  SqlStatement query(db, kAll);
  status = query.status();
  if (!query.Prepared()) return std::nullopt;
  std::vector<HistoryEntry> entries;
  while ((status = query.Step()) == SQLITE_ROW) {
    entries.push_back(HistoryEntry{query.Text(0), query.Text(1), query.Number(2), query.Number(3),
                                   query.Number(4)});
  }
  if (status != SQLITE_DONE) return std::nullopt;
  status = SQLITE_OK;
  return entries;
}

// Runs a statement, its values bound, to its end; SQLITE_OK when it ran.
int Finish(SqlStatement& statement) {
  if (!statement.Prepared()) return statement.status();
  const int status = statement.Step();
  return status == SQLITE_DONE ? SQLITE_OK : status;
}

// The entries folded and ordered here, on the store's thread, not on the main context's.
HistoryIndex Indexed(std::vector<HistoryEntry> entries) {
  HistoryIndex index;
  index.Assign(std::move(entries));
  return index;
}

long long DataVersion(sqlite3* db) {
  int status = SQLITE_OK;
  const std::optional<std::string> version = SqlValue(db, "PRAGMA data_version", status);
  return version ? g_ascii_strtoll(version->c_str(), nullptr, 10) : -1;
}

std::string_view WithoutPrefix(std::string_view text, std::string_view prefix) {
  if (text.size() >= prefix.size() &&
      g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0) {
    text.remove_prefix(prefix.size());
  }
  return text;
}

// The address as compared with one typed: no scheme, no closing "/".
std::string_view Bare(std::string_view address) {
  for (std::string_view scheme : {"https://", "http://", "file://"}) {
    const std::string_view rest = WithoutPrefix(address, scheme);
    if (rest.size() != address.size()) {
      address = rest;
      break;
    }
  }
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  return address;
}

}  // namespace

bool SameTypedAddress(std::string_view url, std::string_view typed) {
  const std::string_view shown = Bare(url);
  const std::string_view asked = Bare(typed);
  if (asked.empty()) return false;
  return shown == asked || WithoutPrefix(shown, "www.") == asked ||
         shown == WithoutPrefix(asked, "www.");
}

// A change asked of the file, in the order asked.
struct History::Write {
  enum Kind { kVisit, kTitle, kRemove, kClearSince, kClearAll, kRefresh } kind;
  explicit Write(Kind what, std::string address = "", std::string named = "", std::int64_t at = 0,
                 bool byTyping = false)
      : kind(what), url(std::move(address)), title(std::move(named)), time(at), typed(byTyping) {}
  std::string url;
  std::string title;
  std::int64_t time = 0;
  bool typed = false;
  // A Refresh that reads the file even when no other process wrote to it.
  bool forced = false;
  // The number of writes asked up to this one.
  std::uint64_t number = 0;
};

// What the store's thread and its main context share.
struct History::State {
  // The main context's own: the entries, the listeners and the number of writes asked.
  HistoryIndex index;
  std::vector<std::pair<std::size_t, std::function<void()>>> listeners;
  std::size_t nextListener = 1;
  std::uint64_t asked = 0;
  Writer* writer = nullptr;
  GMainContext* context = nullptr;

  // Given by the store's thread.
  std::mutex mutex;
  bool usable = false;
  std::string note;
  std::filesystem::path setAside;
  // Entries read from the file, ordered there, with the number of writes done before the reading.
  std::optional<std::pair<HistoryIndex, std::uint64_t>> read;

  ~State() {
    if (context != nullptr) g_main_context_unref(context);
  }
  // Takes in what a Refresh read; true when the entries changed.
  bool TakeRead();
  void Tell() {
    // A listener may stop listening while being told.
    const auto listening = listeners;
    for (const auto& [id, changed] : listening) changed();
  }
};

class History::Writer {
 public:
  Writer(const std::filesystem::path& file, std::shared_ptr<State> state)
      : file_(file, Schema()), state_(state) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Ask(Write write) {
    {
      std::lock_guard lock(mutex_);
      writes_.push_back(std::move(write));
    }
    wake_.notify_one();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return writes_.empty() && !busy_; });
  }

 private:
  void Run();
  // Writes a batch in one transaction; SQLite's status (SQLITE_OK when it was written).
  int WriteAll(const std::deque<Write>& batch);
  int Apply(const Write& write);
  // Reads every entry for the main context.
  void ReadForRefresh(std::uint64_t written);
  // Opens the file, setting a damaged one aside, and reads it for the main context.
  void Open();
  // The file was found damaged: set aside and a new one begun, and the user told.
  void Damaged();
  // Has the main context take in what was read and tell the listeners.
  void Post(State& state);

  SqliteFile file_;
  std::weak_ptr<State> state_;
  long long seen_ = -1;  // the file's data version when it was last read
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Write> writes_;
  bool busy_ = true;  // until the file is open and read
  bool stop_ = false;
};

void History::Writer::Run() {
  Open();
  std::unique_lock lock(mutex_);
  busy_ = false;
  done_.notify_all();
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !writes_.empty(); });
    if (writes_.empty()) break;  // stopping, and everything written
    std::deque<Write> batch;
    batch.swap(writes_);
    busy_ = true;
    lock.unlock();

    if (file_.db() != nullptr) {
      int status = WriteAll(batch);
      if (FoundDamaged(status)) {
        Damaged();
        if (file_.db() != nullptr) WriteAll(batch);
      }
      // A Refresh reads what others wrote; a clearing reads what it left.
      bool read = false;
      bool forced = false;
      for (const Write& write : batch) {
        read = read || write.kind == Write::kRefresh || write.kind == Write::kClearSince;
        forced = forced || write.kind == Write::kClearSince || write.forced;
      }
      if (read && file_.db() != nullptr) {
        const long long version = DataVersion(file_.db());
        if (forced || version != seen_) {
          seen_ = version;
          ReadForRefresh(batch.back().number);
        }
      }
    }

    lock.lock();
    busy_ = false;
    if (writes_.empty()) done_.notify_all();
  }
  file_.Close();
}

int History::Writer::WriteAll(const std::deque<Write>& batch) {
  int status = RunSql(file_.db(), "BEGIN IMMEDIATE");
  if (status != SQLITE_OK) return status;
  for (const Write& write : batch) {
    status = Apply(write);
    if (status != SQLITE_OK) {
      RunSql(file_.db(), "ROLLBACK");
      return status;
    }
  }
  status = RunSql(file_.db(), "COMMIT");
  if (status != SQLITE_OK) RunSql(file_.db(), "ROLLBACK");
  return status;
}

int History::Writer::Apply(const Write& write) {
  sqlite3* db = file_.db();
  const auto typed = static_cast<long long>(write.typed ? 1 : 0);
  const auto time = static_cast<long long>(write.time);
  switch (write.kind) {
    case Write::kVisit: {
      SqlStatement visit(db, kAddVisit);
      visit.Bind(1, write.url);
      visit.Bind(2, write.title);
      visit.Bind(3, typed);
      visit.Bind(4, time);
      const int status = Finish(visit);
      if (status != SQLITE_OK) return status;
      SqlStatement at(db, kAddVisitTime);
      at.Bind(1, write.url);
      at.Bind(2, time);
      at.Bind(3, typed);
      return Finish(at);
    }
    case Write::kTitle: {
      SqlStatement title(db, kSetTitle);
      title.Bind(1, write.url);
      title.Bind(2, write.title);
      return Finish(title);
    }
    case Write::kRemove: {
      SqlStatement visits(db, kRemoveVisits);
      visits.Bind(1, write.url);
      const int status = Finish(visits);
      if (status != SQLITE_OK) return status;
      SqlStatement url(db, kRemoveUrl);
      url.Bind(1, write.url);
      return Finish(url);
    }
    case Write::kClearSince: {
      SqlStatement clear(db, kClearVisitsSince);
      clear.Bind(1, time);
      int status = Finish(clear);
      if (status != SQLITE_OK) return status;
      SqlStatement recount(db, kRecount);
      recount.Bind(1, time);
      status = Finish(recount);
      return status == SQLITE_OK ? RunSql(db, kRemoveUnvisited) : status;
    }
    case Write::kClearAll: {
      const int status = RunSql(db, kClearVisits);
      return status == SQLITE_OK ? RunSql(db, kClearUrls) : status;
    }
    case Write::kRefresh:
      break;
  }
  return SQLITE_OK;
}

void History::Writer::Open() {
  file_.Open();
  std::optional<std::vector<HistoryEntry>> entries;
  if (file_.db() != nullptr) {
    int status = SQLITE_OK;
    entries = ReadAll(file_.db(), status);
    if (!entries && FoundDamaged(status)) {
      file_.Damaged();
      if (file_.db() != nullptr) entries = ReadAll(file_.db(), status);
    }
    if (file_.db() != nullptr) seen_ = DataVersion(file_.db());
  }
  const std::shared_ptr<State> state = state_.lock();
  if (!state) return;
  {
    std::lock_guard lock(state->mutex);
    state->usable = file_.db() != nullptr;
    state->note = file_.Note();
    state->setAside = file_.SetAside();
    // Taken in only before any change was asked; else read again after the changes.
    if (entries) state->read.emplace(Indexed(std::move(*entries)), 0);
  }
  Post(*state);
}

void History::Writer::ReadForRefresh(std::uint64_t written) {
  int status = SQLITE_OK;
  std::optional<std::vector<HistoryEntry>> entries = ReadAll(file_.db(), status);
  if (!entries) {
    if (FoundDamaged(status)) Damaged();
    return;
  }
  const std::shared_ptr<State> state = state_.lock();
  if (!state) return;
  {
    std::lock_guard lock(state->mutex);
    state->read.emplace(Indexed(std::move(*entries)), written);
  }
  Post(*state);
}

void History::Writer::Damaged() {
  file_.Damaged();
  const std::shared_ptr<State> state = state_.lock();
  if (!state) return;
  {
    std::lock_guard lock(state->mutex);
    state->usable = file_.db() != nullptr;
    state->note = file_.Note();
    state->setAside = file_.SetAside();
  }
  Post(*state);
}

void History::Writer::Post(State& shared) {
  // Always by a source of the main context: never run here, on this thread, even when no one
  // turns that context now.
  GSource* source = g_idle_source_new();
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        if (const auto alive = static_cast<std::weak_ptr<State>*>(data)->lock()) {
          alive->TakeRead();
          alive->Tell();
        }
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<State>(state_),
      [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
  g_source_attach(source, shared.context);
  g_source_unref(source);
}

bool History::State::TakeRead() {
  std::optional<std::pair<HistoryIndex, std::uint64_t>> taken;
  {
    std::lock_guard lock(mutex);
    taken.swap(read);
  }
  if (!taken) return false;
  if (taken->second != asked) {
    // Read before writes asked since, which the entries already show: read again after them.
    if (writer != nullptr) {
      Write again(Write::kRefresh);
      again.forced = true;
      again.number = ++asked;
      writer->Ask(std::move(again));
    }
    return false;
  }
  index = std::move(taken->first);
  return true;
}

std::filesystem::path History::UserFile() {
  return UserFolder(XdgFolder::kData) / "Velmora" / "history.sqlite";
}

History::History(const std::filesystem::path& file) : state_(std::make_shared<State>()) {
  state_->context = g_main_context_ref_thread_default();
  writer_ = std::make_unique<Writer>(file, state_);
  state_->writer = writer_.get();
}

History::~History() {
  state_->writer = nullptr;
  writer_.reset();
}

bool History::Usable() const {
  std::lock_guard lock(state_->mutex);
  return state_->usable;
}

std::string History::Note() const {
  std::lock_guard lock(state_->mutex);
  return state_->note;
}

std::filesystem::path History::SetAside() const {
  std::lock_guard lock(state_->mutex);
  return state_->setAside;
}

void History::Ask(Write write) {
  write.number = ++state_->asked;
  writer_->Ask(std::move(write));
}

void History::Changed() {
  state_->Tell();
}

void History::Visit(const std::string& url, const std::string& title, bool typed,
                    std::int64_t time) {
  if (url.empty()) return;
  if (time == 0) time = static_cast<std::int64_t>(std::time(nullptr));
  const HistoryEntry* known = state_->index.Find(url);
  HistoryEntry entry = known != nullptr ? *known : HistoryEntry{url, "", 0, 0, 0};
  ++entry.visits;
  if (typed) ++entry.typed;
  entry.lastVisit = std::max(entry.lastVisit, time);
  if (!title.empty()) entry.title = title;
  state_->index.Put(std::move(entry));
  Ask(Write{Write::kVisit, url, title, time, typed});
  Changed();
}

void History::SetTitle(const std::string& url, const std::string& title) {
  const HistoryEntry* known = state_->index.Find(url);
  if (known == nullptr || known->title == title) return;
  HistoryEntry entry = *known;
  entry.title = title;
  state_->index.Put(std::move(entry));
  Ask(Write{Write::kTitle, url, title});
  Changed();
}

void History::Remove(const std::string& url) {
  state_->index.Remove(url);
  Ask(Write{Write::kRemove, url});
  Changed();
}

void History::ClearSince(std::int64_t since) {
  // Addresses visited before as well come back, with their earlier visits, when the file has
  // been read again.
  state_->index.RemoveSince(since);
  Ask(Write{Write::kClearSince, "", "", since});
  Changed();
}

void History::ClearAll() {
  state_->index.Clear();
  Ask(Write{Write::kClearAll});
  Changed();
}

std::vector<HistoryEntry> History::Search(std::string_view words, std::size_t limit) const {
  return state_->index.Search(words, limit);
}

std::vector<HistoryEntry> History::Newest(std::string_view words, std::size_t limit) const {
  return state_->index.Newest(words, limit);
}

std::size_t History::size() const {
  return state_->index.size();
}

void History::ExpectTyped(const std::string& address) {
  expectedTyped_ = address;
  expectedAt_ = std::chrono::steady_clock::now();
}

bool History::TakeTyped(const std::string& url) {
  if (expectedTyped_.empty() || std::chrono::steady_clock::now() - expectedAt_ > kTypedWait ||
      !SameTypedAddress(url, expectedTyped_)) {
    return false;
  }
  expectedTyped_.clear();
  return true;
}

void History::Refresh() {
  Ask(Write{Write::kRefresh});
}

void History::Flush() {
  // A read overtaken by writes asks for another, which is waited for too.
  for (;;) {
    writer_->Wait();
    const std::uint64_t asked = state_->asked;
    if (state_->TakeRead()) Changed();
    if (state_->asked == asked) break;
  }
}

std::size_t History::Listen(std::function<void()> changed) {
  const std::size_t id = state_->nextListener++;
  state_->listeners.emplace_back(id, std::move(changed));
  return id;
}

void History::Unlisten(std::size_t listener) {
  std::erase_if(state_->listeners,
                [listener](const auto& entry) { return entry.first == listener; });
}

}  // namespace velmora
