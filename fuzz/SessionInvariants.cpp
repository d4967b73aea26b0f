/*
 * Checks the session file's read on any bytes by writing them as session.json in an emptied
 * folder, then comparing SessionFile's read with what ParseSession makes of the same text. Bytes
 * that parse must read the same, be left untouched with no note, and come back the same through
 * SessionText. Bytes that do not parse must give an empty session and a note naming where the file
 * was set aside, and that copy must match byte for byte. A later Write of kNext must then make a
 * new file in the old place without touching the copy.
 */
#include "fuzz/SessionInvariants.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "common/SessionFile.h"

namespace velmora {

namespace {

// Reads the whole file as bytes; a missing file gives "", since the stream just fails.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Write(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The session the next save writes.
const Session kNext{true, {{"https://pages.example/next", "Next", std::string("\0\1state", 7)}}};

}  // namespace

std::string CheckSessionFileInvariants(std::string_view bytes,
                                       const std::filesystem::path& folder) {
  std::error_code error;
  // The one error code is reused, so the check below sees what create_directories reported.
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path path = folder / "session.json";
  if (error || !Write(path, bytes)) return "the test's file could not be written";

  std::string why;
  const std::optional<Session> parsed = ParseSession(bytes, why);
  SessionFile file(path);
  const Session read = file.Read();
  if (parsed) {
    if (read != *parsed) return "the file's read differs from the text's";
    if (!file.Note().empty() || !file.SetAside().empty()) return "a sound file was set aside";
    // The file's bytes are read again from disk and compared with the input, so a read that
    // rewrote or moved a sound file is caught.
    if (Read(path) != bytes) return "a sound file was changed by its read";
    std::string again;
    const std::optional<Session> back = ParseSession(SessionText(read), again);
    if (!back || *back != read) return "the session written back does not read back: " + again;
    return "";
  }
  if (why.empty()) return "a file refused without a reason";
  if (read.running || !read.windows.empty()) return "a damaged file gave windows";
  if (file.Note().empty()) return "a damaged file, and nothing said";
  const std::filesystem::path aside = file.SetAside();
  if (aside.empty() || aside == path) return "a damaged file was not set aside: " + file.Note();
  if (file.Note().find(aside.string()) == std::string::npos) {
    return "the note does not say where the damaged file went: " + file.Note();
  }
  if (Read(aside) != bytes) return "the damaged file was not kept byte for byte";
  if (std::filesystem::exists(path, error)) return "the damaged file is still in its place";
  // A truthy result from Write is taken as a failed save.
  if (file.Write(kNext)) return "no new file after a damaged one";
  if (Read(aside) != bytes) return "the save wrote over the damaged file";
  SessionFile next(path);
  if (next.Read() != kNext || !next.Note().empty()) return "the new file does not read back";
  return "";
}

}  // namespace velmora
