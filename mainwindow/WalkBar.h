// The Images tool's row for pictures across pages: "Full pictures" follows each thumbnail of the
// page to its full picture, "All pages" also walks the gallery's next pages (as many as the spin
// button says). While a walk runs, a progress bar says how many of the pages found are done and
// how many pictures were found, and Cancel ends it; what was found stays until another page is
// shown. The walking itself is GalleryWalker's.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/spinbutton.h>
#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "hosted/GalleryWalker.h"

namespace velmora {

class WalkBar {
 public:
  // Makes the walk from the page shown; the row is not shown without one.
  using Factory = std::function<std::unique_ptr<GalleryWalker>(SharedAnalysis, WalkChoice)>;

  static constexpr int kDefaultPages = 10;

  explicit WalkBar(Factory factory);
  ~WalkBar();
  WalkBar(const WalkBar&) = delete;
  WalkBar& operator=(const WalkBar&) = delete;

  // The page shown now: a walk of another page ends, and its pictures go.
  void ShowPage(const SharedAnalysis& page);
  // The pictures of the walk so far; null when there is none.
  const std::vector<PictureEntry>* Entries() const;
  // Whether a walk is under way.
  bool Walking() const;

  void Walk(bool fullPictures, bool allPages);
  void Cancel();

  // The walk's pictures changed (a page came), or the walk ended or went.
  sigc::signal<void()> Changed;
  // A walk began: its pictures are best seen in the grid.
  sigc::signal<void()> Started;

  Gtk::Box row{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Button cmdFullPictures, cmdAllPages, cmdCancel;
  Gtk::SpinButton spnPages;
  Gtk::ProgressBar prgWalk;
  Gtk::Entry lblWalk;  // what the walk found so far; read-only and borderless, as the count is

 private:
  void ShowProgress();

  Factory factory_;
  SharedAnalysis page_;
  std::unique_ptr<GalleryWalker> walker_;
};

}  // namespace velmora
