#include "mainwindow/HistoryRecorder.h"

#include <glib.h>

#include "common/History.h"
#include "hosted/BrowserControl.h"

namespace velmora {

bool IsHistoryAddress(std::string_view url) {
  const std::string text(url);
  g_autofree gchar* scheme = g_uri_parse_scheme(text.c_str());
  if (scheme == nullptr) return false;
  for (const char* kept : {"http", "https", "file"}) {
    if (g_ascii_strcasecmp(scheme, kept) == 0) return true;
  }
  return false;
}

HistoryRecorder::HistoryRecorder(BrowserControl& pane, History* history, std::string startPage)
    : pane_(pane), history_(history), startPage_(std::move(startPage)) {
  pane_.TitleChange.connect(sigc::mem_fun(*this, &HistoryRecorder::pane_TitleChange));
}

void HistoryRecorder::pane_TitleChange(const std::string& title) {
  if (history_ == nullptr) return;
  const std::string url = pane_.LocationURL();
  // Another address is another page: a visit. The same one again is a new title, or the page
  // reloaded, or a download that left it shown.
  if (url != shown_) {
    shown_ = url;
    if (IsHistoryAddress(url) && url != startPage_) {
      history_->Visit(url, title, history_->TakeTyped(url));
    }
  } else if (!title.empty() && IsHistoryAddress(url)) {
    history_->SetTitle(url, title);
  }
}

}  // namespace velmora
