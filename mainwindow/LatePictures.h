// Pictures that pane 0 loads after its page was analysed (a timer, the page's lazy loader as the
// user scrolls, a slow server) join the analysis without a new one: at most once a second the
// pictures that arrived make the next version of the analysed page (WithLatePictures), which
// writes "imagepage.html" again when that changes (pair 1's part unchanged); the Images pane then
// shows it again where the user was.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <vector>

#include "analysis/AnalyzePage.h"
#include "hosted/BrowserControl.h"

namespace velmora {

class LatePictures {
 public:
  static constexpr unsigned kIntervalMs = 1000;

  // `files` is the window's; the controls and the files outlive this.
  LatePictures(BrowserControl& page, BrowserControl& gallery, const WorkFiles& files);
  ~LatePictures();
  LatePictures(const LatePictures&) = delete;
  LatePictures& operator=(const LatePictures&) = delete;

  // The page shown was analysed, or has a new version: pictures it loads from now on join it.
  void Follow(SharedAnalysis page);

  // A version of the analysed page with the pictures loaded since.
  sigc::signal<void(const SharedAnalysis&)> Updated;

 private:
  void PicturesLoaded();
  void Refresh();

  BrowserControl& page_;
  BrowserControl& gallery_;
  const WorkFiles& files_;
  SharedAnalysis analysis_;  // null until the page shown is analysed
  sigc::connection timer_;
  std::vector<sigc::connection> connections_;
};

}  // namespace velmora
