/*
 * Turns a view's back/forward session into a byte string and back, using the engine's
 * session-state serialisation; the string holds the bytes unchanged, so it may contain NULs.
 */
#include "hosted/PaneSession.h"

#include <webkit2/webkit2.h>

namespace velmora {

std::string PaneSessionState(WebKitWebView* view) {
  // An empty list (a view that has shown nothing) is nothing to keep.
  if (webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view)) ==
      nullptr) {
    return {};
  }
  WebKitWebViewSessionState* state = webkit_web_view_get_session_state(view);
  GBytes* bytes = webkit_web_view_session_state_serialize(state);
  webkit_web_view_session_state_unref(state);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The bytes are copied before the GBytes is released; empty data gives "".
  std::string kept = data != nullptr ? std::string(data, size) : std::string();
  g_bytes_unref(bytes);
  return kept;
}

bool RestorePaneSession(WebKitWebView* view, const std::string& state) {
  if (state.empty()) return false;
  GBytes* bytes = g_bytes_new(state.data(), state.size());
  WebKitWebViewSessionState* session = webkit_web_view_session_state_new(bytes);
  g_bytes_unref(bytes);
  if (session == nullptr) return false;
  webkit_web_view_restore_session_state(view, session);
  webkit_web_view_session_state_unref(session);
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  if (current == nullptr) return false;
  // Restoring only sets the list; going to its current item is what loads the page.
  webkit_web_view_go_to_back_forward_list_item(view, current);
  return true;
}

}  // namespace velmora
