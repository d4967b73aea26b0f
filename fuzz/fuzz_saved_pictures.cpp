// libFuzzer target: the list of saved pictures is a file of the user's, and anything may be in it.
// Each input becomes that file; the store opens it, is asked, and records, and these hold:
//  - nothing crashes;
//  - a file that is not taken as a store is either set aside byte for byte (and a new store
//    begun) or left exactly as it was; it is never overwritten;
//  - a store that opens remembers a record, finds it by address and by bytes, and the next open
//    finds it again without a word.
// A broken invariant aborts, so the fuzzer keeps the input as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/SavedPictures.h"
#include "fuzz/WorkerFolder.h"

namespace {

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "*** invariant broken: %s\n", what.c_str());
  std::abort();
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One folder for the process (WorkerFolder), emptied before each input.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path own = velmora::WorkerFolder("fuzz-saved-");
    std::error_code error;
    std::filesystem::create_directories(own, error);
    if (error) Broken("no temporary folder");
    return own;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velmora::SavedPicture;
  using velmora::SavedPictures;
  const std::filesystem::path& folder = Folder();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::filesystem::remove_all(entry.path());
  }
  const std::filesystem::path file = folder / "saved.sqlite";
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary);
    out << input;
  }
  const std::filesystem::path picture = folder / "picture.png";
  {
    std::ofstream out(picture, std::ios::binary);
    out << "png";
  }
  const SavedPicture saved{"https://pictures.example/a.png", std::string(64, 'c'), picture,
                           "https://pages.example/"};

  {
    SavedPictures store = SavedPictures::Open(file);
    // Asked before anything is recorded: whatever the file held, no answer names a missing file.
    for (const auto& found : {store.ForAddress(saved.address), store.ForContent(saved.contentHash),
                              store.Find("data:,x", "")}) {
      if (found && !std::filesystem::is_regular_file(found->file)) {
        Broken("a record whose file is gone counts as saved");
      }
    }
    if (!store.SetAside().empty()) {
      if (store.SetAside() == file || Read(store.SetAside()) != input) {
        Broken("the damaged file was not kept byte for byte");
      }
      if (store.Note().find(store.SetAside().string()) == std::string::npos) {
        Broken("the note does not say where the damaged file went: " + store.Note());
      }
    } else if (!store.Usable() && Read(file) != input) {
      Broken("a file that is not used was changed");
    }
    if (!store.Usable()) {
      if (store.Note().empty()) Broken("no store, and nothing said");
      if (store.Record(saved)) Broken("recorded without a store");
      return 0;
    }
    if (!store.Record(saved)) Broken("a store that opened cannot record");
    if (!store.ForAddress(saved.address)) Broken("not found by address after recording");
    if (!store.ForContent(saved.contentHash)) Broken("not found by content after recording");
  }
  SavedPictures again = SavedPictures::Open(file);
  if (!again.Note().empty()) Broken("a store written by this program opens with: " + again.Note());
  const auto found = again.ForAddress(saved.address);
  if (!found || found->file != picture || found->page != saved.page) {
    Broken("the record is not found again");
  }
  return 0;
}
