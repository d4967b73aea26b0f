// URLs in CSS: the url()s of a value (a background, a lazy loader's attribute) and the
// backgrounds of a style attribute, read as a browser reads them: quoted or not, with CSS escapes,
// comments left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The URL of every url() in a CSS value, unescaped, in order. A url() inside a comment is none;
// an unterminated one runs to the end of the text.
std::vector<std::string> CssUrls(std::string_view css);

// The URLs of the background and background-image declarations of a style attribute.
std::vector<std::string> StyleBackgroundUrls(std::string_view style);

}  // namespace velmora
