// The user's bookmarks: pages kept by address and title, in the order they were added, in the
// desktop's bookmark format (XBEL, through GLib's GBookmarkFile) at
// $XDG_DATA_HOME/Velmora/bookmarks.xbel.
//
// Several windows share one store; every change is written at once (the whole file replaced, so
// a reader sees the old list or the new one) and told to the listeners. Another Velmora process
// may change the file too: a change re-reads a file that changed on disk since it was read, so
// neither loses the other's bookmarks. A damaged file (not XBEL, not UTF-8, unreadable) is never
// written over: it is moved aside under a dated name, untouched, a new empty list is begun, and
// Note() says so for the user.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/TitledPage.h"

typedef struct _GBookmarkFile GBookmarkFile;

namespace velmora {

class Bookmarks {
 public:
  // $XDG_DATA_HOME/Velmora/bookmarks.xbel (XdgFolders.h).
  static std::filesystem::path UserFile();

  // The bookmarks kept in `file` (its folder is made at the first change), read at once.
  explicit Bookmarks(std::filesystem::path file = UserFile());
  ~Bookmarks();
  Bookmarks(const Bookmarks&) = delete;
  Bookmarks& operator=(const Bookmarks&) = delete;

  const std::filesystem::path& File() const noexcept { return file_; }

  // The bookmarks in the order they were added; a title is "" when the page had none.
  const std::vector<TitledPage>& List() const noexcept { return list_; }

  // Bookmarks the page at `url` with `title`; a page already bookmarked keeps its place and takes
  // the new title. False, with nothing changed, for an empty address or one with spaces or
  // control characters, or when the list cannot be written (Note() says why).
  bool Add(std::string_view url, std::string_view title);
  // Gives the bookmark of `url` a new address and title in its place. A bookmark that already had
  // the new address gives way to it (no address is bookmarked twice). False when `url` is not
  // bookmarked, the new address is not one (as for Add), or the list cannot be written.
  bool Edit(std::string_view url, const TitledPage& changed);
  // Removes the bookmark of `url`; false when there is none or the list cannot be written.
  bool Remove(std::string_view url);

  // Reads the file again when it changed on disk since it was last read or written (another
  // process); true when it did, and then the listeners are told.
  bool Refresh();

  // What the user should be told about the list ("" when nothing): a damaged file kept aside and
  // a new list begun, or why a change could not be kept.
  const std::string& Note() const noexcept { return note_; }
  // Where the last damaged file was moved; empty when none was.
  const std::filesystem::path& SetAside() const noexcept { return setAside_; }

  // `changed` is called after every change of the list, by this store or found on disk. The
  // number returned stops it with Unlisten.
  std::size_t Listen(std::function<void()> changed);
  void Unlisten(std::size_t id);

 private:
  // What identifies one version of the file on disk.
  struct Version {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const Version& other) const;
  };
  static Version VersionOf(const std::filesystem::path& file);

  // Reads the file into bookmarks_ and list_; a damaged file is set aside and the list begun
  // empty.
  void Load();
  // Re-reads when the file changed on disk since; true when it did.
  bool ReloadIfChanged();
  // Writes bookmarks_ over the file; false, with note_ saying why, when it cannot.
  bool Save();
  // Re-reads a file changed on disk, applies `apply` (false: nothing to change) and writes the
  // list; a change that cannot be written is undone. The listeners are told of what changed.
  bool Change(const std::function<bool()>& apply);
  void MakeList();
  void Tell();

  std::filesystem::path file_;
  GBookmarkFile* bookmarks_ = nullptr;
  std::vector<TitledPage> list_;
  Version read_;
  // False when the file is there but is not one to write over (a folder, say).
  bool writable_ = true;
  std::string note_;
  std::filesystem::path setAside_;
  std::map<std::size_t, std::function<void()>> listeners_;
  std::size_t nextListener_ = 0;
};

}  // namespace velmora
