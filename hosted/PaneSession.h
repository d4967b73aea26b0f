// A pane's back/forward list kept across runs: the engine serialises the view's session state
// (its list, each page's address, title and scroll position) into bytes, and takes them back in
// another view, another run, as the list to go back and forward in.
#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace velmora {

// The view's back/forward list as bytes; "" when it has none.
std::string PaneSessionState(WebKitWebView* view);

// Gives the view (best a new one: the engine restores into a view that has shown nothing) the list
// in `state` and loads the list's current page; false when the engine does not take the bytes or
// the list has no current page.
bool RestorePaneSession(WebKitWebView* view, const std::string& state);

}  // namespace velmora
