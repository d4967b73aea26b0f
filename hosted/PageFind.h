// Find in page on a WebKit view: ignoring case, wrapping around at the end, counting the matches
// up to a limit. The view's find controller reports the count; the browser control raises it.
#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace velmora {

class PageFind {
 public:
  PageFind(WebKitWebView* view, unsigned maxCountedMatches)
      : view_(view), maxCountedMatches_(maxCountedMatches) {}

  // BrowserControl::Find for a text that is not empty: a new text marks its matches and moves to
  // the first (from the top of the page when it is the first since End), the same text again to
  // the next or previous match.
  void Find(const std::string& text, bool backwards);
  // Clears the marks; the next search starts at the top.
  void End();

 private:
  WebKitWebView* view_;
  unsigned maxCountedMatches_;
  std::string text_;
  // The next new search starts at the top of the page: none has started since End.
  bool fromTop_ = true;
};

}  // namespace velmora
