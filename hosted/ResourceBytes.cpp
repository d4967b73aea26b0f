/*
 * Runs the engine's asynchronous data request with the callback stored on the heap as user data.
 * The C callback takes that callback back, wraps the returned buffer in a GBytes, and calls it
 * once.
 */
#include "hosted/ResourceBytes.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace velmora {

void ReadResourceBytes(WebKitWebResource* resource, ResourceBytesDone done) {
  webkit_web_resource_get_data(
      resource, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Owned again here, so the function is freed after its one call.
        const std::unique_ptr<ResourceBytesDone> answer(static_cast<ResourceBytesDone*>(data));
        gsize length = 0;
        g_autoptr(GError) error = nullptr;
        guchar* received = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result,
                                                               &length, &error);
        // The bytes are read where the engine put them, and freed with them.
        g_autoptr(GBytes) bytes =
            received != nullptr ? g_bytes_new_take(received, length) : nullptr;
        (*answer)(bytes, error);
      },
      new ResourceBytesDone(std::move(done)));
}

}  // namespace velmora
