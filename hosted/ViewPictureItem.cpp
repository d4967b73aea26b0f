/*
 * Each item owns one "view-picture" action that takes a string parameter. Offer adds that action
 * to the engine's context menu, using the picture's URI as its target. Activating it calls the
 * stored `view` function through OnActivate.
 */
#include "hosted/ViewPictureItem.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace velmora {

namespace {

void OnActivate(GSimpleAction*, GVariant* address, gpointer data) {
  const auto& view = *static_cast<const std::function<void(const std::string&)>*>(data);
  view(g_variant_get_string(address, nullptr));
}

}  // namespace

ViewPictureItem::ViewPictureItem(std::function<void(const std::string& url)> view)
    : view_(std::move(view)), action_(g_simple_action_new("view-picture", G_VARIANT_TYPE_STRING)) {
  // The handler gets the address of view_, which is why copying is deleted and why the destructor
  // disconnects by that same address.
  g_signal_connect(action_, "activate", G_CALLBACK(OnActivate), &view_);
}

ViewPictureItem::~ViewPictureItem() {
  g_signal_handlers_disconnect_by_data(action_, &view_);
  g_object_unref(action_);
}

void ViewPictureItem::Offer(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
  const char* picture = webkit_hit_test_result_context_is_image(hit)
                            ? webkit_hit_test_result_get_image_uri(hit)
                            : nullptr;
  // Nothing is offered when the hit is not an image or its URI is empty.
  if (picture == nullptr || *picture == '\0') return;
  // The separator is prepended first, and the item is then prepended before it, so the item ends
  // up above the separator.
  webkit_context_menu_prepend(menu, webkit_context_menu_item_new_separator());
  webkit_context_menu_prepend(
      menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action_), "View Picture",
                                                      g_variant_new_string(picture)));
}

}  // namespace velmora
