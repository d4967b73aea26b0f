// "View Picture" on a page's context menu over a picture: an item of the engine's menu that hands
// the picture's address to whoever shows it.
#pragma once

#include <functional>
#include <string>

typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;
typedef struct _GSimpleAction GSimpleAction;

namespace velmora {

class ViewPictureItem {
 public:
  // `view` gets the address of the picture the item was chosen on.
  explicit ViewPictureItem(std::function<void(const std::string& url)> view);
  ~ViewPictureItem();
  ViewPictureItem(const ViewPictureItem&) = delete;
  ViewPictureItem& operator=(const ViewPictureItem&) = delete;

  // Puts the item first in `menu`, when `hit` is on a picture with an address.
  void Offer(WebKitContextMenu* menu, WebKitHitTestResult* hit);

 private:
  std::function<void(const std::string& url)> view_;
  GSimpleAction* action_;
};

}  // namespace velmora
