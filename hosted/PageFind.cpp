/*
 * Drives the view's find controller: a new text starts a search and a match count with
 * kFindOptions, while the same text only steps to the next or previous match.
 */
#include "hosted/PageFind.h"

#include <webkit2/webkit2.h>

namespace velmora {

namespace {

constexpr auto kFindOptions =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

}  // namespace

void PageFind::Find(const std::string& text, bool backwards) {
  WebKitFindController* find = webkit_web_view_get_find_controller(view_);
  // Repeating the text steps without counting again.
  if (text == text_) {
    backwards ? webkit_find_controller_search_previous(find)
              : webkit_find_controller_search_next(find);
    return;
  }
  text_ = text;
  if (fromTop_) {
    // The engine searches on from the selection (the last match of a search ended, say).
    webkit_web_view_execute_editing_command(view_, "Unselect");
    fromTop_ = false;
  }
  webkit_find_controller_search(find, text.c_str(), kFindOptions, maxCountedMatches_);
  webkit_find_controller_count_matches(find, text.c_str(), kFindOptions, maxCountedMatches_);
}

// Clearing text_ makes the next Find, even with the same text, a new search.
void PageFind::End() {
  text_.clear();
  fromTop_ = true;
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_));
}

}  // namespace velmora
