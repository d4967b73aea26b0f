// A browser control for window tests: it records what it is asked to do, keeps a history of its
// own, and raises the control's events when a test says a page has loaded.
#pragma once

#include <gtkmm/eventbox.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hosted/BrowserControl.h"
#include "hosted/PictureFacts.h"

namespace velmora::testing {

class FakeBrowserControl : public BrowserControl {
 public:
  struct Shown {
    std::string url;
    std::string title;
    std::string html;
    std::string base;
    std::vector<ImageElement> images = {};
    // The main resource as received; `html` when empty.
    std::string served = {};
    std::string contentType = {};
  };

  FakeBrowserControl() { widget_.show(); }

  void Navigate(const std::string& address) override {
    calls.push_back("Navigate " + address);
    navigations.push_back(address);
  }
  void Navigate2(const std::string& path) override {
    calls.push_back("Navigate2 " + path);
    navigations.push_back(path);
  }
  void GoBack() override {
    calls.push_back("GoBack");
    if (back_.empty()) return;
    forward_.push_back(current_);
    current_ = back_.back();
    back_.pop_back();
  }
  void GoForward() override {
    calls.push_back("GoForward");
    if (forward_.empty()) return;
    back_.push_back(current_);
    current_ = forward_.back();
    forward_.pop_back();
  }
  void GoHome() override { calls.push_back("GoHome"); }
  void Stop() override { calls.push_back("Stop"); }
  void Refresh() override { calls.push_back("Refresh"); }

  std::string LocationURL() const override { return current_.url; }
  std::string LocationName() const override {
    return current_.title.empty() ? current_.url : current_.title;
  }
  std::shared_ptr<const PageSnapshot> Page() const override {
    return std::make_shared<const PageSnapshot>(
        PageSnapshot{current_.html, current_.url, current_.base, current_.images});
  }

  std::vector<LoadedPicture> LoadedPictures(std::size_t from = 0) const override {
    if (from >= loadedPictures.size()) return {};
    return {loadedPictures.begin() + static_cast<std::ptrdiff_t>(from), loadedPictures.end()};
  }

  // The bytes of `heldBytes`, at once.
  void HeldBytes(const std::string& url, std::function<void(const Bytes& bytes)> done) override {
    calls.push_back("HeldBytes " + url);
    const auto held = heldBytes.find(url);
    done(held == heldBytes.end() ? Bytes() : held->second);
  }
  // The engine holds `bytes` for the picture at `url`.
  void Hold(const std::string& url, std::string bytes) {
    heldBytes[url] = TakeBytes(std::move(bytes));
  }

  void Find(const std::string& text, bool backwards) override {
    calls.push_back(std::string(backwards ? "FindBack " : "Find ") + text);
  }
  void EndFind() override { calls.push_back("EndFind"); }

  // Answers at once with the page shown.
  void GetServedPage(std::function<void(const ServedPage&)> done) override {
    calls.push_back("GetServedPage");
    ServedPage page{current_.url, current_.served.empty() ? current_.html : current_.served,
                    current_.contentType, ""};
    if (current_.url.empty()) page.error = "no page is shown";
    done(page);
  }

  // Saves wait until the test finishes them (FinishSave) or the caller cancels them.
  struct Save {
    std::string uri;
    std::filesystem::path folder;
    std::function<void(const SavedFile&)> done;
    bool cancelled = false;
  };
  std::function<void()> SaveImage(const std::string& uri, const std::filesystem::path& folder,
                                  std::function<void(const SavedFile&)> done) override {
    saves.push_back(Save{uri, folder, std::move(done)});
    const std::size_t index = saves.size() - 1;
    return [this, index] { saves[index].cancelled = true; };
  }
  // Ends save `index` with this outcome (once).
  void FinishSave(std::size_t index, const SavedFile& outcome) {
    auto done = std::move(saves.at(index).done);
    if (done) done(outcome);
  }

  // Its history as text, one "url<TAB>title" line per page, the page shown marked with "*".
  std::string SessionState() const override {
    if (current_.url.empty()) return {};
    std::string state;
    for (const Shown& page : back_) state += page.url + "\t" + page.title + "\n";
    state += "*" + current_.url + "\t" + current_.title + "\n";
    for (auto page = forward_.rbegin(); page != forward_.rend(); ++page) {
      state += page->url + "\t" + page->title + "\n";
    }
    return state;
  }
  // Takes back such a history (false for anything else) and loads the page marked.
  bool RestoreSessionState(const std::string& state) override {
    calls.push_back("RestoreSessionState");
    std::vector<Shown> before;
    std::vector<Shown> after;
    std::optional<Shown> shown;
    std::size_t start = 0;
    while (start < state.size()) {
      const std::size_t end = state.find('\n', start);
      if (end == std::string::npos) return false;
      std::string line = state.substr(start, end - start);
      start = end + 1;
      const bool marked = line.starts_with("*");
      if (marked) line.erase(0, 1);
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos || (marked && shown)) return false;
      Shown page{line.substr(0, tab), line.substr(tab + 1), "", ""};
      if (marked) {
        shown = page;
      } else {
        (shown ? after : before).push_back(page);
      }
    }
    if (!shown) return false;
    back_ = before;
    forward_.assign(after.rbegin(), after.rend());
    navigations.push_back(shown->url);
    current_ = *shown;
    return true;
  }

  double ZoomLevel() const override { return zoom_; }
  void SetZoomLevel(double level) override { zoom_ = level; }
  bool Visible() const override { return widget_.get_visible(); }
  void SetVisible(bool visible) override { widget_.set_visible(visible); }
  Gtk::Widget& Widget() override { return widget_; }

  // The user opened a link aside (Ctrl+click, middle click): raised as the real control raises
  // it while a receiver is connected, else the link is followed.
  void OpenLinkAside(const std::string& url) {
    if (LinkOpenedAside.empty()) {
      Navigate(url);
    } else {
      LinkOpenedAside.emit(url);
    }
  }

  // A page finished loading: it becomes the current one, and the events follow as the real
  // control raises them.
  void FinishLoad(const Shown& page) {
    if (!current_.url.empty()) back_.push_back(current_);
    forward_.clear();
    current_ = page;
    DownloadBegin.emit();
    TitleChange.emit(page.title);
    DownloadComplete.emit(Page());
  }

  std::vector<std::string> calls;        // every operation asked for, in order
  std::vector<std::string> navigations;  // the addresses of Navigate and Navigate2
  std::vector<Save> saves;
  std::map<std::string, Bytes> heldBytes;     // the engine's bytes, by picture address
  std::vector<LoadedPicture> loadedPictures;  // the engine's record of the page shown

 private:
  Gtk::EventBox widget_;  // stands where the page would be drawn
  double zoom_ = 1;
  Shown current_;
  std::vector<Shown> back_;
  std::vector<Shown> forward_;
};

}  // namespace velmora::testing
