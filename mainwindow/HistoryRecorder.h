// Puts the pages a browser pane shows into the history: each page the pane commits (the one it
// now shows) is a visit, with its title and the time, and a title that comes later is given to
// it. Only web pages and local files are history: not the program's start page, about: pages or
// data: addresses. A private window attaches none.
#pragma once

#include <sigc++/trackable.h>

#include <string>
#include <string_view>

namespace velmora {

class BrowserControl;
class History;

class HistoryRecorder : public sigc::trackable {
 public:
  // Records what `pane` shows into `history` (nothing when it is null), never `startPage`.
  HistoryRecorder(BrowserControl& pane, History* history, std::string startPage = "");
  HistoryRecorder(const HistoryRecorder&) = delete;
  HistoryRecorder& operator=(const HistoryRecorder&) = delete;

 private:
  // The pane raises it when a page is committed and each time its title changes.
  void pane_TitleChange(const std::string& title);

  BrowserControl& pane_;
  History* history_;
  std::string startPage_;
  std::string shown_;  // the address of the page the pane showed last
};

// Whether a page at `url` belongs in the history: an http, https or file address.
bool IsHistoryAddress(std::string_view url);

}  // namespace velmora
