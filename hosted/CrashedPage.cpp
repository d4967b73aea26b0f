/*
 * Builds the markup of the page shown when a web process ends, and tracks whether that page is on
 * screen. Show loads the filled template under the lost URI and remembers that URI. LoadStarted
 * lets the first start of that same URI pass as the page's own load. Any other load, including a
 * later start of the same URI such as Refresh, clears the address, so Address() is non-empty only
 * while the page is pending or shown.
 */
#include "hosted/CrashedPage.h"

#include <glibmm/utility.h>
#include <webkit2/webkit2.h>

#include <initializer_list>
#include <string_view>
#include <utility>

namespace velmora {

namespace {

constexpr const char* kTitle = "This page's process ended";

// What ended the process, as the page says it.
const char* ReasonText(int reason) {
  switch (static_cast<WebKitWebProcessTerminationReason>(reason)) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it ran out of memory";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "it was stopped";
    case WEBKIT_WEB_PROCESS_CRASHED:
    // Any value not listed reads as a crash.
    default:
      return "it crashed";
  }
}

std::string Escaped(const std::string& text) {
  // Only the address comes from outside; the title and reason are fixed texts from this file.
  return Glib::convert_return_gchar_ptr_to_stdstring(g_markup_escape_text(text.c_str(), -1));
}

// `text` with each {{name}} of `fills` replaced by its value.
std::string Filled(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string>> fills) {
  std::string out;
  while (!text.empty()) {
    const std::size_t open = text.find("{{");
    out.append(text.substr(0, open));
    // With no "{{" left, the append above has already taken the rest of the text.
    if (open == std::string_view::npos) break;
    text.remove_prefix(open);
    bool filled = false;
    for (const auto& [name, value] : fills) {
      if (text.substr(2).starts_with(name) && text.substr(2 + name.size()).starts_with("}}")) {
        out += value;
        text.remove_prefix(name.size() + 4);
        filled = true;
        break;
      }
    }
    if (!filled) {
      out += "{{";
      text.remove_prefix(2);
    }
  }
  return out;
}

}  // namespace

std::string CrashedPageHtml(const std::string& address, int reason) {
  return Filled(kCrashedPageTemplate,
                {{"title", kTitle}, {"reason", ReasonText(reason)}, {"address", Escaped(address)}});
}

std::string CrashedPage::Show(WebKitWebView* view, int reason) {
  const std::string lost =
      Glib::convert_const_gchar_ptr_to_stdstring(webkit_web_view_get_uri(view));
  const std::string status = std::string("The page's process ended unexpectedly (") +
                             ReasonText(reason) + "). Press Refresh to load it again.";
  // Without a URI there is nothing to show the page under and nothing for Refresh to load.
  if (lost.empty() || !address_.empty()) return status;
  address_ = lost;
  // The alternate HTML starts a load of `lost` itself, which LoadStarted must not take for a new
  // page.
  ownLoadPending_ = true;
  webkit_web_view_load_alternate_html(view, CrashedPageHtml(lost, reason).c_str(), lost.c_str(),
                                      nullptr);
  return status;
}

void CrashedPage::LoadStarted(const std::string& uri) {
  if (ownLoadPending_ && uri == address_) {
    ownLoadPending_ = false;
    return;
  }
  // Clears the flag too, so a later start of the same address is not taken for the page's own
  // load.
  ownLoadPending_ = false;
  address_.clear();
}

}  // namespace velmora
