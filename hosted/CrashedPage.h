// What a pane shows when its web process ends (a crash, too much memory, or on request): a small
// page of the program's own that says so, loaded in the place of the page that was lost and under
// its address, so the address box keeps it; Refresh then loads that address again.
#pragma once

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace velmora {

// The markup of the page (hosted/crashed-page.html), with {{title}}, {{reason}} and {{address}}
// to fill in.
extern const char* const kCrashedPageTemplate;

// The page for a lost `address`, as markup; `reason` is the engine's
// WebKitWebProcessTerminationReason.
std::string CrashedPageHtml(const std::string& address, int reason);

class CrashedPage {
 public:
  // The web process of `view` ended: shows the page that says so under the address of the page
  // that was lost. Returns the status text to show. A process lost while this page itself is
  // shown or loading shows it no more (the next process could end the same way).
  std::string Show(WebKitWebView* view, int reason);
  // A load of `uri` started in the view: any but the page's own leaves the page.
  void LoadStarted(const std::string& uri);
  // The address Refresh loads again; "" when the page is not shown.
  const std::string& Address() const noexcept { return address_; }

 private:
  std::string address_;
  // The page's own load is still to start.
  bool ownLoadPending_ = false;
};

}  // namespace velmora
