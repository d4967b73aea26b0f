/*
 * Runs a batch save of pictures into one folder. Ask picks and makes the folder from a page's
 * image addresses, ShowIn keeps one window per slot, and the constructor starts the work at once.
 * StartMore keeps up to kAtOnce saves in flight: it writes data: pictures itself and hands the
 * others to the browser control, whose callbacks reach back through the weak self_ handle. Each
 * picture ends in Ended, which records it, counts it as skipped or lists it as failed. Finish runs
 * once, when nothing is in flight and nothing is left, or on Cancel. Named pictures pass through a
 * hidden staging folder that Finish and the destructor remove.
 */
#include "mainwindow/SaveImagesWindow.h"

#include <gtkmm/buttonbox.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "analysis/PictureEntries.h"
#include "analysis/PictureTypes.h"
#include "common/FileOrigin.h"
#include "common/KeptFiles.h"

namespace velmora {

namespace {

constexpr std::size_t kShownAddressLength = 100;

// An address longer than 100 characters is cut to its first 100 and given an ellipsis, so a
// failure line stays readable; a 300-character data: address shows as 100 characters plus "…".
std::string ShownAddress(const std::string& url) {
  if (url.size() <= kShownAddressLength) return url;
  return url.substr(0, kShownAddressLength) + "\u2026";
}

}  // namespace

std::unique_ptr<SaveImagesWindow> SaveImagesWindow::Ask(
    Gtk::Window& parent, OpenFileDialog& dialog, BrowserControl& page,
    std::vector<std::string> urls, const std::filesystem::path& downloadFolder,
    std::function<void(const std::string&)> report) {
  // Checked before the folder dialog, so an empty gallery never asks for a folder.
  if (urls.empty()) {
    report("The page shows no images to save");
    return nullptr;
  }
  std::string host;
  // The host of the page's address goes into the proposed folder name; when the address does not
  // parse or has no host, host stays empty.
  if (GUri* uri = g_uri_parse(page.LocationURL().c_str(), G_URI_FLAGS_NONE, nullptr)) {
    host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    g_uri_unref(uri);
  }
  // The chooser opens in the download folder, made when missing.
  g_mkdir_with_parents(downloadFolder.c_str(), 0755);
  const std::optional<std::filesystem::path> folder =
      dialog.ShowSaveFolder(parent, downloadFolder / SafeFileName(host, "Images"));
  // A dismissed dialog starts nothing and reports nothing.
  if (!folder) return nullptr;
  std::error_code error;
  // The is_directory check catches a path that exists but is not a directory; ENOTDIR is reported
  // when the failure left errno at 0.
  if (g_mkdir_with_parents(folder->c_str(), 0755) != 0 ||
      !std::filesystem::is_directory(*folder, error)) {
    report("Could not make the folder " + folder->string() + ": " +
           std::strerror(errno != 0 ? errno : ENOTDIR));
    return nullptr;
  }
  std::vector<Picture> pictures;
  // Each address becomes a Picture with no name of its own, so the control picks the file name;
  // the strings are moved out of urls, which is not read afterwards.
  for (std::string& url : urls) pictures.push_back(Picture{std::move(url), ""});
  return std::make_unique<SaveImagesWindow>(page, std::move(pictures), *folder, std::move(report));
}

void SaveImagesWindow::ShowIn(std::unique_ptr<SaveImagesWindow>& slot,
                              const std::function<std::unique_ptr<SaveImagesWindow>()>& start,
                              const std::function<void(Gtk::Window&)>& dress) {
  // A save still running comes to the front instead of a second one starting. A finished window in
  // the slot is replaced, and so destroyed, only when start returns a new one, so a cancelled Ask
  // leaves it in place.
  if (slot && slot->Running()) {
    slot->present();
    return;
  }
  std::unique_ptr<SaveImagesWindow> window = start();
  if (!window) return;
  slot = std::move(window);
  if (dress) dress(*slot);
  slot->show();
}

SaveImagesWindow::SaveImagesWindow(BrowserControl& page, std::vector<Picture> pictures,
                                   std::filesystem::path folder,
                                   std::function<void(const std::string&)> finished, bool again)
    : page_(page),
      pictures_(std::move(pictures)),
      folder_(std::move(folder)),
      onFinished_(std::move(finished)),
      again_(again),
      store_(SavedPictures::OpenForUser()),
      self_(std::make_shared<SaveImagesWindow*>(this)) {
  // The page is the one shown now, whatever the control shows by the time a picture arrives.
  for (Picture& picture : pictures_) {
    if (picture.page.empty()) picture.page = page_.LocationURL();
  }
  set_title("Save Images");
  set_default_size(520, -1);
  set_border_width(12);
  lblStatus.set_xalign(0);
  lblStatus.set_line_wrap(true);
  pbSaved.set_show_text(true);
  txtFailures.set_editable(false);
  txtFailures.set_wrap_mode(Gtk::WRAP_CHAR);
  failuresScroll_.add(txtFailures);
  failuresScroll_.set_min_content_height(120);
  // no_show_all keeps the failure list out of show_all below; Finish shows it only when there are
  // failures.
  failuresScroll_.set_no_show_all(true);
  cmdCancel.set_label("Cancel");
  // One button serves both phases: while running it cancels, and after Finish has relabelled it
  // Close it hides the window.
  cmdCancel.signal_clicked().connect([this] {
    if (Running()) {
      Cancel();
    } else {
      hide();
    }
  });
  auto* buttons = Gtk::manage(new Gtk::ButtonBox());
  buttons->set_layout(Gtk::BUTTONBOX_END);
  buttons->pack_start(cmdCancel);
  box_.pack_start(lblStatus, Gtk::PACK_SHRINK);
  box_.pack_start(pbSaved, Gtk::PACK_SHRINK);
  box_.pack_start(failuresScroll_, Gtk::PACK_EXPAND_WIDGET);
  box_.pack_start(*buttons, Gtk::PACK_SHRINK);
  add(box_);
  box_.show_all();
  // Closing the window while it saves cancels the rest.
  signal_delete_event().connect([this](GdkEventAny*) {
    if (Running()) Cancel();
    // Returning false lets the default handler go on and close the window.
    return false;
  });
  // Draws "0 of N" before StartMore, which may finish a whole batch at once (all skipped or all
  // data: pictures) and then replace the status with the summary.
  ShowProgress();
  StartMore();
}

SaveImagesWindow::~SaveImagesWindow() {
  // Resetting self_ first makes any callback that arrives later find its weak handle expired, so
  // it never touches the destroyed window. After Finish nothing needs cancelling: either nothing
  // was in flight or Cancel already stopped it.
  self_.reset();
  if (!finished_) {
    for (const auto& cancel : cancels_) cancel();
  }
  DropStaging();
}

void SaveImagesWindow::StartMore() {
  // A control may answer at once; the loop below starts the rest.
  if (starting_) return;
  starting_ = true;
  // Up to kAtOnce (4) saves run together; with 10 pictures, four start here and each answer starts
  // the next.
  while (!cancelled_ && running_ < kAtOnce && next_ < pictures_.size()) {
    // A copy, captured by value in the callbacks below.
    const Picture picture = pictures_[next_++];
    const std::string& url = picture.url;
    // Looked up by address and, when known, by hash; a skipped picture never counts as running.
    if (!SavedBefore(url, picture.contentHash).empty()) {
      ++skipped_;
      ShowProgress();
      continue;
    }
    // A well-formed data: picture is written straight from its decoded bytes, without the control,
    // under its own name or "image" with an extension for its content type.
    if (const std::optional<DataUri> data = DecodeDataUri(url)) {
      std::error_code error;
      const std::filesystem::path kept = KeepBytes(
          data->bytes, folder_,
          picture.name.empty() ? WithExtensionFor("image", data->contentType) : picture.name,
          error);
      Ended(picture, BrowserControl::SavedFile{kept, error ? error.message() : ""});
      continue;
    }
    // A data: address that fails to decode ends as a failure instead of going to the control.
    if (url.rfind("data:", 0) == 0) {
      Ended(picture, BrowserControl::SavedFile{{}, "not a well-formed data: address"});
      continue;
    }
    // Raised before SaveImage, since the control may call back at once and lower it.
    ++running_;
    // Pictures with a name go through the staging folder in SaveNamed; for the others the control
    // picks the name inside folder_.
    if (!picture.name.empty()) {
      cancels_.push_back(SaveNamed(picture));
      continue;
    }
    cancels_.push_back(page_.SaveImage(url, folder_,
                                       [owner = std::weak_ptr<SaveImagesWindow*>(self_),
                                        picture](const BrowserControl::SavedFile& outcome) {
                                         const auto window = owner.lock();
                                         if (!window) return;
                                         --(*window)->running_;
                                         (*window)->Ended(picture, outcome);
                                         (*window)->StartMore();
                                       }));
  }
  starting_ = false;
  // When running_ is still above 0, the last callback's StartMore reaches this check instead.
  if (running_ == 0 && (cancelled_ || next_ == pictures_.size())) Finish();
}

std::function<void()> SaveImagesWindow::SaveNamed(const Picture& picture) {
  // The staging folder is made once per window, inside folder_, for the first named picture;
  // g_mkdtemp fills in the XXXXXX in place, so pattern then holds the real path.
  if (staging_.empty()) {
    std::string pattern = (folder_ / ".velmora-saving-XXXXXX").string();
    if (g_mkdtemp(pattern.data()) == nullptr) {
      const std::string why = std::string("cannot write in the folder: ") + std::strerror(errno);
      // As if the control had answered: the picture ends at once.
      --running_;
      Ended(picture, BrowserControl::SavedFile{{}, why});
      return [] {};
    }
    staging_ = pattern;
  }
  return page_.SaveImage(picture.url, staging_,
                         [owner = std::weak_ptr<SaveImagesWindow*>(self_),
                          picture](const BrowserControl::SavedFile& outcome) {
                           const auto window = owner.lock();
                           if (!window) return;
                           SaveImagesWindow& self = **window;
                           // The control's file lands in staging_ under a name of its own;
                           // MoveIntoPlace puts it into folder_ as picture.name. A failed move
                           // removes the staged file and ends the picture as a failure with the
                           // move's reason.
                           BrowserControl::SavedFile moved = outcome;
                           if (!outcome.file.empty()) {
                             std::error_code error;
                             moved.file = MoveIntoPlace(outcome.file, self.folder_, picture.name,
                                                        false, error);
                             if (error) {
                               std::filesystem::remove(outcome.file, error);
                               moved.error = "cannot move it into the folder: " + error.message();
                             }
                           }
                           // Lowered before Ended and StartMore, so the loop can start the next
                           // picture and the finish check sees the true count.
                           --self.running_;
                           self.Ended(picture, moved);
                           self.StartMore();
                         });
}

void SaveImagesWindow::DropStaging() {
  // remove_all takes the staging folder along with anything still in it; errors are ignored.
  if (staging_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(staging_, ignored);
  staging_.clear();
}

std::string SaveImagesWindow::SavedBefore(const std::string& url, const std::string& contentHash) {
  // With again_ nothing counts as saved before, so both the first check and the byte check in
  // Ended let the picture through.
  if (again_) return "";
  // Ended calls this with an empty address and only a hash, to look the picture up by its bytes.
  const std::optional<SavedPicture> found = store_.Find(ComparableAddress(url), contentHash);
  return found ? found->file.string() : "";
}

void SaveImagesWindow::Ended(const Picture& picture, const BrowserControl::SavedFile& outcome) {
  // An answer that comes after Finish, such as a late callback of a cancelled save, is dropped, so
  // the counts and the summary stay as shown.
  if (finished_) return;
  if (!outcome.file.empty()) {
    // A non-empty file means the save succeeded. A record pointing at this same file does not
    // count as a duplicate.
    const std::string hash = ContentHashOfFile(outcome.file);
    // The same bytes under another address, saved before: the copy just made goes again.
    if (const std::string before = hash.empty() ? "" : SavedBefore("", hash);
        !before.empty() && std::filesystem::path(before) != outcome.file) {
      std::error_code ignored;
      std::filesystem::remove(outcome.file, ignored);
      ++skipped_;
      ShowProgress();
      return;
    }
    MarkFileOrigin(outcome.file, picture.url, picture.page);
    store_.Record(SavedPicture{ComparableAddress(picture.url), hash, outcome.file, picture.page});
    ++saved_;
  } else if (!cancelled_) {
    failures_.push_back(ShownAddress(picture.url) + ": " + outcome.error);
  }
  ShowProgress();
}

void SaveImagesWindow::ShowProgress() {
  // Each ended picture counts once: 30 saved, 5 skipped and 2 failed out of 50 show "37 of 50" at
  // fraction 0.74. An empty list shows as full.
  const std::size_t ended = saved_ + skipped_ + failures_.size();
  pbSaved.set_fraction(
      pictures_.empty() ? 1.0 : static_cast<double>(ended) / static_cast<double>(pictures_.size()));
  pbSaved.set_text(std::to_string(ended) + " of " + std::to_string(pictures_.size()));
  // After Finish the label holds the summary, and only the bar changes.
  if (!finished_) {
    lblStatus.set_text("Saving " + std::to_string(pictures_.size()) + " images in " +
                       folder_.string() + "\u2026");
  }
}

void SaveImagesWindow::Cancel() {
  if (finished_) return;
  cancelled_ = true;
  // Each control save is asked to stop, even one that has already answered. Finish then runs at
  // once without waiting, and Ended drops any answers that still come.
  for (const auto& cancel : cancels_) cancel();
  Finish();
}

void SaveImagesWindow::Finish() {
  if (finished_) return;
  finished_ = true;
  // This also clears files staged by saves that were cancelled.
  DropStaging();
  summary_ = std::string(cancelled_ ? "Cancelled: saved " : "Saved ") + std::to_string(saved_) +
             " of " + std::to_string(pictures_.size()) + " images in " + folder_.string();
  if (skipped_ > 0) summary_ += "; " + std::to_string(skipped_) + " saved before";
  if (!failures_.empty()) summary_ += "; " + std::to_string(failures_.size()) + " failed";
  if (!store_.Note().empty()) summary_ += ". " + store_.Note();
  lblStatus.set_text(summary_);
  std::string lines;
  for (const std::string& failure : failures_) lines.append(failure).append("\n");
  txtFailures.get_buffer()->set_text(lines);
  // txtFailures needs its own show(), because no_show_all on its scrolled window kept show_all
  // from reaching it.
  failuresScroll_.set_visible(!failures_.empty());
  txtFailures.show();
  cmdCancel.set_label("Close");
  // Called at most once, since finished_ guards Finish.
  if (onFinished_) onFinished_(summary_);
}

}  // namespace velmora
