// The page a view shows as the engine received it: its main resource's bytes and Content-Type,
// without a second request.
#pragma once

#include <functional>
#include <memory>

#include "hosted/BrowserControl.h"

typedef struct _WebKitWebView WebKitWebView;

namespace velmora {

// BrowserControl::GetServedPage for `view`: `done` is called once, later, unless `owner` has
// expired by then.
void ReadServedPage(WebKitWebView* view, std::weak_ptr<const void> owner,
                    std::function<void(const BrowserControl::ServedPage&)> done);

}  // namespace velmora
