// The prescan of a page's first bytes for a <meta> element that names its encoding, as a
// browser's prescan reads them.
#pragma once

#include <string_view>

namespace velmora {

// The encoding that the first 1024 bytes declare in a <meta> element; "" when they declare none.
std::string_view PrescanEncoding(std::string_view bytes);

}  // namespace velmora
