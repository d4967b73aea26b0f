// libFuzzer target: the history is a file of the user's, and anything may be in it. Each input
// becomes that file; the history opens it, is searched, records visits and forgets one, and these
// hold:
//  - nothing crashes, and every search answers only entries that hold the words asked;
//  - a file that is not taken as a history is either set aside byte for byte (and a new one
//    begun, the note saying where the old one went) or left exactly as it was; never overwritten;
//  - a history that opens keeps a visit, and the next open finds it again, without a word;
//  - without a file the visits of the run are still kept.
// A broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/History.h"
#include "fuzz/FuzzFolder.h"

namespace {

using velmora::fuzzing::Broken;
using velmora::fuzzing::Read;

// A page no seed holds, so what the file held does not hide it.
constexpr const char* kUrl = "https://pages.example/qv7-harbour";
constexpr const char* kTitle = "Qv7 Harbour Zx9";
constexpr const char* kWords = "zx9 QV7";

// The entry of kUrl among those found for kWords; null when there is none.
const velmora::HistoryEntry* Recorded(const std::vector<velmora::HistoryEntry>& found) {
  for (const auto& entry : found) {
    if (entry.url == kUrl) return &entry;
  }
  return nullptr;
}

// Searches what the file held: each answer holds the words, and no more come than asked.
void Search(const velmora::History& history) {
  for (const char* words : {"", "a", "HTTP e", "\xce\xa3", "harbour"}) {
    const auto ranked = history.Search(words, 5);
    const auto newest = history.Newest(words, 5);
    if (ranked.size() > 5 || newest.size() > 5) Broken("more answers than asked for");
    for (const auto& entry : ranked) {
      if (!velmora::HoldsEveryWord(entry.title, entry.url, velmora::SearchWords(words))) {
        Broken(std::string("an answer without the words \"") + words + "\": " + entry.url);
      }
    }
    if (ranked.size() != newest.size()) Broken("the two orders find different entries");
  }
}

// The history hands what its thread read to the main context, as a window's main loop would take
// it; here the context is turned after each input, so nothing waits there for the next one.
void TurnMainContext() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

int OneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = velmora::fuzzing::EmptyFolder("fuzz-history-");
  const std::filesystem::path file = folder / "history.sqlite";
  const std::string input(reinterpret_cast<const char*>(data), size);
  velmora::fuzzing::WriteInput(file, input);

  bool usable = false;
  {
    velmora::History history(file);
    history.Flush();
    usable = history.Usable();
    Search(history);
    const std::filesystem::path aside = history.SetAside();
    if (!aside.empty()) {
      if (aside == file || Read(aside) != input) {
        Broken("the damaged file was not kept byte for byte");
      }
      if (history.Note().find(aside.string()) == std::string::npos) {
        Broken("the note does not say where the damaged file went: " + history.Note());
      }
    } else if (!usable && Read(file) != input) {
      Broken("a file that is not used was changed");
    }
    if (!usable && history.Note().empty()) Broken("no file, and nothing said");
    history.Visit(kUrl, kTitle, true);
    history.Visit("https://pages.example/gone", "Gone", false);
    history.Remove("https://pages.example/gone");
    if (Recorded(history.Search(kWords, 1000)) == nullptr) Broken("a visit is not found at once");
    history.Refresh();
    history.Flush();
    if (!usable) {
      if (aside.empty() && Read(file) != input) Broken("a file that is not used was written");
      return 0;
    }
  }
  velmora::History again(file);
  again.Flush();
  if (!again.Note().empty())
    Broken("a history written by this program opens with: " + again.Note());
  const auto found = again.Search(kWords, 1000);
  const velmora::HistoryEntry* recorded = Recorded(found);
  if (recorded == nullptr || recorded->title != kTitle || recorded->typed < 1) {
    Broken("the visit is not found again");
  }
  if (!again.Search("pages.example/gone", 5).empty()) Broken("a page forgotten comes back");
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int result = OneInput(data, size);
  TurnMainContext();
  return result;
}
