// A page as the lists of pages know it: its address and its title (empty when it has none).
#pragma once

#include <string>

namespace velmora {

struct TitledPage {
  std::string url;
  std::string title;

  bool operator==(const TitledPage&) const = default;
};

}  // namespace velmora
