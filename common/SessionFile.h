// The session file: the main windows open in this run, each with the page its Browser pane shows
// (address, title, and the pane's back/forward list as the engine serialises it), and whether the
// run is still going. The program marks the file "running" while it runs and clears the mark at a
// normal exit, so the next start tells a crash (the mark is still there) from a normal exit.
//
// One JSON file, $XDG_DATA_HOME/Velmora/session.json, replaced whole in one step:
//   {"session": 1, "running": true,
//    "windows": [{"address": "https://...", "title": "...", "state": "<base64>"}, ...]}
// A read checks everything (the shape, each field's type, the base64, the sizes); a file that
// fails gives no windows, is moved aside untouched under a dated name (common/SetAside.h) and
// is never written over.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmora {

// One main window of a session: its Browser pane's page and back/forward list.
struct SessionWindow {
  std::string address;
  std::string title;
  std::string state;  // the engine's bytes (BrowserControl::SessionState); may be empty

  bool operator==(const SessionWindow&) const = default;
};

struct Session {
  // True while the run that wrote it went on: found at a start, the run crashed (or was killed).
  bool running = false;
  std::vector<SessionWindow> windows;

  bool operator==(const Session&) const = default;
};

// What a session file may hold; a file beyond these is taken as damaged.
inline constexpr std::size_t kMaxSessionFileBytes = 64u << 20;
inline constexpr std::size_t kMaxSessionWindows = 256;
inline constexpr std::size_t kMaxSessionAddressBytes = 2u << 20;  // a long data: address
inline constexpr std::size_t kMaxSessionTitleBytes = 64u << 10;
inline constexpr std::size_t kMaxSessionStateBytes = 16u << 20;  // once decoded

// The file's text for `session`, within the limits above, as valid UTF-8 (see SessionText's
// comments for what does not fit).
std::string SessionText(const Session& session);
// The session in `text`, or nothing with `why` said when the text is not one this program wrote
// (not JSON, another shape, a field of another type, bad base64, a size beyond the limits).
std::optional<Session> ParseSession(std::string_view text, std::string& why);

class SessionFile {
 public:
  // The user's session file, in the data folder of XdgFolders.h.
  static std::filesystem::path UserFile();

  explicit SessionFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& File() const noexcept { return file_; }

  // The session in the file: none when there is no file. A damaged file gives none, is set aside
  // (SetAside() names where) and Note() says so; one that cannot be set aside stays where it is,
  // and Write() refuses to replace it from then on.
  Session Read();
  // Replaces the file with `session` (its folder made when missing). Returns the failure, or no
  // error.
  std::error_code Write(const Session& session);

  // What the user should be told about the file ("" when nothing).
  const std::string& Note() const noexcept { return note_; }
  // Where a damaged file was moved; empty when none was.
  const std::filesystem::path& SetAside() const noexcept { return setAside_; }

 private:
  std::filesystem::path file_;
  std::string note_;
  std::filesystem::path setAside_;
  // A damaged file that could not be moved aside is kept: nothing is written over it.
  bool keepsDamaged_ = false;
};

}  // namespace velmora
