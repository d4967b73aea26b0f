// The bytes the engine holds for a resource it loaded, asked for without a second request. The
// engine's own buffer is handed over as it is: nothing is copied.
#pragma once

#include <functional>

typedef struct _WebKitWebResource WebKitWebResource;
typedef struct _GBytes GBytes;
typedef struct _GError GError;

namespace velmora {

// Asks the engine for the bytes of `resource`. `done` is called once, later, with them, or with
// null bytes and the engine's error (itself null when the engine gave no reason). The bytes and
// the error are valid during the call only.
using ResourceBytesDone = std::function<void(GBytes* bytes, const GError* error)>;
void ReadResourceBytes(WebKitWebResource* resource, ResourceBytesDone done);

}  // namespace velmora
