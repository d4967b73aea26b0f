// The work files: record format, atomic replacement, creation at start and the reset, on disk and
// in memory.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/WorkFiles.h"
#include "common/ProgramFolder.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Counts direct entries, files and folders alike, without descending; the tests use it to show
// that no temporary or partial file stays in the folder.
std::size_t EntriesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(WorkFiles, WriteRecordReplacesTheWholeFileWithOneRecord) {
  TempFolder dir;
  const WorkFiles files(dir.path());
  WriteFile(dir / "source.htm", "a much longer previous content\r\n");
  // WriteRecord returns an empty error_code on success; the record replaces the whole file and
  // ends in CRLF, so even an empty record leaves "\r\n".
  ASSERT_FALSE(files.WriteRecord(workfile::kSourceView, "new"));
  EXPECT_EQ(ReadFile(dir / "source.htm"), "new\r\n");
  ASSERT_FALSE(files.WriteRecord(workfile::kSourceView, ""));
  EXPECT_EQ(ReadFile(dir / "source.htm"), "\r\n");
  EXPECT_EQ(std::filesystem::status(dir / "source.htm").permissions() &
                std::filesystem::perms::owner_read,
            std::filesystem::perms::owner_read);
  // One entry means the replacement left only source.htm, with no scratch file beside it.
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(WorkFiles, AFailedWriteLeavesThePreviousFileIntact) {
  TempFolder dir;
  const WorkFiles files(dir.path());
  ASSERT_FALSE(files.WriteRecord(workfile::kGallery, "previous gallery"));

  // A file-size limit makes the write fail part-way, as a full disk would.
  rlimit old{};
  // RLIMIT_FSIZE caps the size of files this process writes; 4096 bytes against a 100000-byte
  // record makes the write fail after it has begun.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, whose default action ends the process, so it is ignored
  // and the write reports an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::error_code error = files.WriteRecord(workfile::kGallery, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_TRUE(error);
  EXPECT_EQ(ReadFile(dir / "imagepage.html"), "previous gallery\r\n");
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "the partial file is removed";
}

TEST(WorkFiles, WriteIntoAMissingFolderFails) {
  TempFolder dir;
  // Constructing over a missing folder does not fail; the error only appears when a record is
  // written.
  const WorkFiles files(dir / "missing");
  EXPECT_TRUE(files.WriteRecord(workfile::kSourceView, "x"));
}

TEST(WorkFiles, CreateMissingWorkFilesKeepsExistingOnes) {
  TempFolder dir;
  WriteFile(dir / "source.htm", "kept");
  const WorkFiles files(dir.path());
  // Creation writes "\r\n" for each name in kCreationOrder that is absent and leaves present files
  // untouched; source.htm is one of those names.
  EXPECT_FALSE(files.CreateMissingWorkFiles());
  for (std::string_view name : workfile::kCreationOrder) {
    const std::string content = ReadFile(files.PathOf(name));
    EXPECT_EQ(content, name == workfile::kSourceView ? "kept" : "\r\n") << name;
  }
  // Six entries: the kept source.htm and the files creation added.
  EXPECT_EQ(EntriesIn(dir.path()), 6u);
  EXPECT_TRUE(WorkFiles(dir / "missing").CreateMissingWorkFiles());
}

TEST(WorkFiles, ResetStopsAtTheFirstFileItCannotReplace) {
  TempFolder dir;
  const WorkFiles files(dir.path());
  for (std::string_view name : workfile::kCreationOrder) WriteFile(files.PathOf(name), "old");
  // A folder in the place of the second file to reset makes its replacement fail.
  std::filesystem::remove(dir / "checkImagesClean.txt");
  std::filesystem::create_directory(dir / "checkImagesClean.txt");
  std::filesystem::create_directory(dir / "checkImagesClean.txt" / "occupied");

  // The reset returns the error and goes no further.
  EXPECT_TRUE(files.ResetWorkFiles());
  EXPECT_EQ(ReadFile(dir / "checkImages.txt"), "\r\n");
  EXPECT_EQ(ReadFile(dir / "browser.txt"), "old");
  EXPECT_EQ(ReadFile(dir / "images.htm"), "old");

  std::filesystem::remove_all(dir / "checkImagesClean.txt");
  EXPECT_FALSE(files.ResetWorkFiles());
  for (std::string_view name : workfile::kResetOrder) {
    EXPECT_EQ(ReadFile(files.PathOf(name)), "\r\n") << name;
  }
  // source.htm is in kCreationOrder but not in kResetOrder, so it survives the reset.
  EXPECT_EQ(ReadFile(dir / "source.htm"), "old") << "the views are not reset";
}

// The same steps on a store: what the folder holds afterwards, by name, and which steps failed.
struct StoreSteps {
  const char* name;
  // Returns one error_code per step, so the disk run and the memory run can be compared step by
  // step.
  std::function<std::vector<std::error_code>(const WorkFiles&)> steps;
};

// A file that cannot be read maps to "(unreadable)" rather than dropping out, so it still shows in
// the comparison.
std::map<std::string, std::string> Contents(const WorkFiles& files) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  for (const std::string& name : files.FileNames(error)) {
    contents[name] = files.ReadFile(name).value_or("(unreadable)");
  }
  EXPECT_FALSE(error) << error.message();
  return contents;
}

TEST(WorkFiles, TheStoreInMemoryHoldsTheBytesTheFolderHolds) {
  // Builds a step writing `text` as one record to `name`; the text is copied into the step, so the
  // step can run on both stores.
  const auto record = [](std::string_view name, std::string text) {
    return [name, text](const WorkFiles& files) { return files.WriteRecord(name, text); };
  };
  const StoreSteps cases[] = {
      {"a record replaces a longer file",
       [&](const WorkFiles& files) {
         return std::vector{record(workfile::kSourceView, "a much longer previous content")(files),
                            record(workfile::kSourceView, "new")(files)};
       }},
      {"an empty record is one empty line",
       [&](const WorkFiles& files) { return std::vector{record(workfile::kGallery, "")(files)}; }},
      {"NUL, CR and bytes that are no UTF-8 are kept",
       [&](const WorkFiles& files) {
         // The explicit length keeps the embedded NUL and the bytes after it, which a plain
         // literal would cut off at the NUL.
         return std::vector{record(workfile::kBrowser, std::string("a\0\r\n\xFF", 5))(files)};
       }},
      {"a record from a sink",
       [](const WorkFiles& files) {
         // This WriteRecord takes a callback that appends to a TextSink, a string then a single
         // char; both stores must end up with the same bytes.
         return std::vector{files.WriteRecord(workfile::kServedView, [](TextSink& out) {
           out.Append("<a href='x'>");
           out.Append('y');
         })};
       }},
      {"creation in an empty folder",
       [](const WorkFiles& files) { return std::vector{files.CreateMissingWorkFiles()}; }},
      {"creation keeps the files there and is done once",
       [&](const WorkFiles& files) {
         // The second creation finds every file present; it must succeed and change nothing, so
         // both written views keep their text.
         return std::vector{record(workfile::kSourceView, "kept")(files),
                            record(workfile::kShownView, "a view")(files),
                            files.CreateMissingWorkFiles(), files.CreateMissingWorkFiles()};
       }},
      {"the reset empties the scratch files and leaves the views",
       [&](const WorkFiles& files) {
         std::vector<std::error_code> errors;
         for (std::string_view name : workfile::kCreationOrder) {
           errors.push_back(record(name, "old")(files));
         }
         // The served view also gets "old", so the comparison shows whether the reset leaves it.
         errors.push_back(record(workfile::kServedView, "old")(files));
         errors.push_back(files.ResetWorkFiles());
         return errors;
       }},
      {"the reset of a folder without files makes them",
       [](const WorkFiles& files) { return std::vector{files.ResetWorkFiles()}; }},
      {"an analysis of a page, started as the browser starts",
       [](const WorkFiles& files) {
         // The files are created first, as at the browser's start; AnalyzePage then writes through
         // the same store, and each failed write it records becomes one more step expected to show
         // no error.
         std::vector<std::error_code> errors{files.CreateMissingWorkFiles()};
         const SharedAnalysis page = AnalyzePage(
             PageSnapshot{"<title>T</title><a href=big.jpg><img src=\"small.png\"></a>\r\n"
                          "<div style=\"background:url(bg.gif)\">caf\xE9</div>",
                          "https://host.example/a/page.html", ""},
             files);
         for (const WorkFileFailure& failure : page->failures) errors.push_back(failure.error);
         return errors;
       }},
  };
  for (const StoreSteps& c : cases) {
    // A fresh folder per case; both stores name it, but only the disk store writes into it.
    TempFolder dir;
    const WorkFiles onDisk(dir.path());
    const WorkFiles inMemory = WorkFiles::InMemory(dir.path());
    const std::vector<std::error_code> diskErrors = c.steps(onDisk);
    const std::vector<std::error_code> memoryErrors = c.steps(inMemory);
    ASSERT_EQ(diskErrors.size(), memoryErrors.size()) << c.name;
    for (std::size_t i = 0; i < diskErrors.size(); ++i) {
      EXPECT_FALSE(diskErrors[i]) << c.name << ", step " << i << ": " << diskErrors[i].message();
      EXPECT_FALSE(memoryErrors[i]) << c.name << ", step " << i;
    }
    const std::map<std::string, std::string> disk = Contents(onDisk);
    // A non-empty map rules out a pass where both stores hold nothing.
    EXPECT_FALSE(disk.empty()) << c.name;
    EXPECT_EQ(Contents(inMemory), disk) << c.name;
    // A store in memory still gives the paths under the folder it names.
    EXPECT_EQ(inMemory.PathOf(workfile::kGallery), onDisk.PathOf(workfile::kGallery)) << c.name;
  }
}

TEST(WorkFiles, CopiesOfAStoreInMemoryShareItsFilesAndTouchNoDisk) {
  TempFolder dir;
  const WorkFiles store = WorkFiles::InMemory(dir.path());
  EXPECT_TRUE(store.IsInMemory());
  EXPECT_FALSE(WorkFiles(dir.path()).IsInMemory());
  // A copy shares the files of the store it came from, so its write is read back through the
  // original.
  const WorkFiles copy = store;
  ASSERT_FALSE(copy.WriteRecord(workfile::kSourceView, "shared"));
  EXPECT_EQ(store.ReadFile(workfile::kSourceView), "shared\r\n");
  // A file never written reads as nullopt, not as an empty string.
  EXPECT_EQ(store.ReadFile(workfile::kGallery), std::nullopt);
  EXPECT_EQ(WorkFiles::InMemory(dir.path()).ReadFile(workfile::kSourceView), std::nullopt)
      << "another store starts empty";
  EXPECT_EQ(EntriesIn(dir.path()), 0u) << "nothing is written into the folder it names";
}

TEST(WorkFiles, ReadingBackOnDisk) {
  TempFolder dir;
  const WorkFiles files(dir.path());
  // ReadFile gives the bytes as they are, with no CRLF added; a missing file gives nullopt.
  EXPECT_EQ(files.ReadFile(workfile::kSourceView), std::nullopt);
  WriteFile(dir / "source.htm", "as written");
  EXPECT_EQ(files.ReadFile(workfile::kSourceView), "as written");
  std::error_code error;
  EXPECT_EQ(files.FileNames(error), std::vector<std::string>{"source.htm"});
  EXPECT_FALSE(error);
  // A missing folder yields an empty list and sets `error`.
  EXPECT_TRUE(WorkFiles(dir / "missing").FileNames(error).empty());
  EXPECT_TRUE(error);
}

TEST(WorkFolder, ProgramFolderWhenWritableElseTheCacheFolder) {
  TempFolder dir;
  std::error_code error;
  EXPECT_EQ(ChooseWorkFolder(dir.path(), dir / "cache", "Velmora", error), dir.path());
  EXPECT_FALSE(error);

  // A missing program folder falls back to the named subfolder of the cache folder, which is made
  // on the way.
  const auto fallback = ChooseWorkFolder(dir / "not-there", dir / "cache", "Velmora", error);
  EXPECT_FALSE(error);
  EXPECT_EQ(fallback, dir / "cache" / "Velmora");
  EXPECT_TRUE(std::filesystem::is_directory(fallback));

  WriteFile(dir / "file", "x");
  // With no program folder and a regular file where the cache folder should be, no folder can be
  // made: the result is empty and `error` is set.
  EXPECT_TRUE(ChooseWorkFolder("", dir / "file", "Velmora", error).empty());
  EXPECT_TRUE(error);

  EXPECT_FALSE(ProgramFolder().empty());
  // The test expects the running test program, velmora_analysis_tests, to be found in
  // ProgramFolder.
  EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "velmora_analysis_tests"));
}

}  // namespace
}  // namespace velmora
