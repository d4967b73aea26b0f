/*
 * Collects the main resource's URL and Content-Type header straight away, then its bytes
 * asynchronously through ReadResourceBytes. The answer always comes later, on the idle loop when
 * no page is shown, and it is dropped if `owner` has expired.
 */
#include "hosted/ServedPage.h"

#include <glibmm/main.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "hosted/PictureFacts.h"
#include "hosted/ResourceBytes.h"

namespace velmora {

void ReadServedPage(WebKitWebView* view, std::weak_ptr<const void> owner,
                    std::function<void(const BrowserControl::ServedPage&)> done) {
  BrowserControl::ServedPage page;
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  if (resource == nullptr) {
    // Later, as promised, even when there is nothing to give.
    page.error = "no page is shown";
    Glib::signal_idle().connect_once([owner, done, page] {
      if (!owner.expired()) done(page);
    });
    return;
  }
  if (const char* uri = webkit_web_resource_get_uri(resource)) page.url = uri;
  if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
      if (const char* type = soup_message_headers_get_one(headers, "Content-Type"))
        page.contentType = type;
    }
  }
  // The page is captured by value and the lambda is mutable, so each answer fills its own copy.
  ReadResourceBytes(resource, [owner, done, page](GBytes* bytes, const GError* error) mutable {
    if (bytes != nullptr) {
      page.bytes = ViewOf(bytes);
    } else {
      // The engine's message when it gave one, otherwise a fixed reason.
      page.error = error != nullptr ? error->message : "the engine holds no bytes";
    }
    if (!owner.expired()) done(page);
  });
}

}  // namespace velmora
