// What the browser control saves from its pages: the downloads of its view (a response the engine
// cannot show, an attachment, the context menu's "Save ... As" items), with their progress and
// outcome as status text, and single pictures for SaveImage, from the engine's own bytes when the
// record of pictures holds them. It shows no dialog: "Save ... As" asks its owner for the file.
// Every file saved is marked with its address and the page it came from (common/FileOrigin.h),
// and a picture the user saved is remembered as saved (common/SavedPictures.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosted/BrowserControl.h"
#include "hosted/BrowserEngine.h"
#include "hosted/DownloadJob.h"
#include "hosted/PictureRecord.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _WebKitHitTestResult WebKitHitTestResult;
typedef struct _WebKitResponsePolicyDecision WebKitResponsePolicyDecision;
typedef struct _GSimpleAction GSimpleAction;

namespace velmora {

class PageDownloads {
 public:
  using Status = std::function<void(const std::string& text)>;
  // Downloads of `view` go to the engine's download folder; `pictures` is the control's record of
  // pictures (null while it keeps none). `ask` asks the user for a file to save into.
  PageDownloads(WebKitWebView* view, BrowserEngine& engine,
                const std::unique_ptr<PictureRecord>& pictures, Status status, AskForFile ask);
  ~PageDownloads();
  PageDownloads(const PageDownloads&) = delete;
  PageDownloads& operator=(const PageDownloads&) = delete;

  // A main response that is saved instead of shown: one the engine cannot show, or an attachment
  // ("Content-Disposition: attachment").
  static bool SavedInstead(WebKitResponsePolicyDecision* response);
  // A download of the web context: followed, with its status text, when it is one of this view's
  // that nobody follows yet (a response saved instead of shown).
  void Adopt(WebKitDownload* download);
  // The context menu over `hit`: its items that save something become ours, activating Action().
  void OfferSaveItems(WebKitContextMenu* menu, WebKitHitTestResult* hit);
  GSimpleAction* Action() const noexcept { return saveAs_; }
  // What a "Save ... As" item does: asks for the file, then writes the bytes the record holds for
  // the picture at `uri`, or downloads it there. The file chosen is always written.
  void SaveAs(const std::string& uri);
  // BrowserControl::SaveImage.
  std::function<void()> SaveImage(const std::string& uri, const std::filesystem::path& folder,
                                  std::function<void(const BrowserControl::SavedFile&)> done);

 private:
  // Starts a download that the caller follows (Adopt leaves it alone).
  WebKitDownload* StartDownload(const std::string& uri);
  // Where a file the user saved came from: its address, the page, and whether it is a picture.
  struct Origin {
    std::string uri;
    std::string page;
    bool picture = false;
  };
  // Follows a download whose progress and outcome are the status text; the file it leaves is
  // marked with `origin`. With `ask`, the user is asked where it goes.
  void FollowWithStatus(WebKitDownload* download, const Origin& origin, bool ask);
  void SaveHeldPictureAs(const Origin& origin);
  // Marks `file` with where it came from and remembers a picture; what there is to say of the
  // list of saved pictures ("" when nothing).
  static std::string Keep(const Origin& origin, const std::filesystem::path& file,
                          const std::string& contentHash);
  // Asks for a file, proposing `proposed` (its folder made when missing).
  void Ask(const std::filesystem::path& proposed, const SaveFileAnswer& answer);

  WebKitWebView* view_;
  BrowserEngine& engine_;
  const std::unique_ptr<PictureRecord>& pictures_;
  Status status_;
  AskForFile ask_;
  GSimpleAction* saveAs_;
  bool startingDownload_ = false;
  // The picture of the last context menu that offered "Save Image As".
  std::string offeredImage_;
  // Answers that arrive after this object is gone find this token expired.
  std::shared_ptr<PageDownloads*> self_;
};

}  // namespace velmora
