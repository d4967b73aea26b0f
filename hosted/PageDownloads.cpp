/*
 * Saves what a WebKit view offers for saving. Downloads the engine starts by itself are adopted
 * and followed with status text. The context menu's save items are swapped for items that activate
 * saveAs_. SaveAs and SaveImage either write the bytes the picture record already holds or start a
 * download that StartDownload marks as followed. Callbacks that may answer after this object is
 * destroyed hold weak pointers to self_ and check them before touching members. Keep marks every
 * finished file with its origin and records pictures, and the note it returns is appended to the
 * status text.
 */
#include "hosted/PageDownloads.h"

#include <glibmm/utility.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "analysis/PictureEntries.h"
#include "analysis/PictureTypes.h"
#include "common/FileOrigin.h"
#include "common/KeptFiles.h"
#include "common/ReplaceFile.h"
#include "common/SavedPictures.h"
#include "hosted/PictureFacts.h"

namespace velmora {

namespace {

// A text the engine hands over, "" for none.
constexpr auto& Text = Glib::convert_const_gchar_ptr_to_stdstring;

// Marks a download that its starter follows itself.
constexpr const char* kFollowedMark = "velmora-followed";

// A picture server that sends nothing for this long is given up by SaveImage.
constexpr unsigned kImageStallSeconds = 30;

// The context menu items that save something, and the captions ours get.
struct SaveItem {
  WebKitContextMenuAction action;
  const char* caption;
};
// Only these four stock actions are replaced in OfferSaveItems; every other menu item stays as the
// engine made it.
constexpr SaveItem kSaveItems[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, "Save Link As\u2026"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, "Save Image As\u2026"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, "Save Video As\u2026"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, "Save Audio As\u2026"},
};

// What a "Save ... As" item of the menu over `hit` saves.
std::string SavedUri(WebKitContextMenuAction action, WebKitHitTestResult* hit) {
  // The link action reads the link URI and the image action reads the image URI; every other
  // action, video or audio, reads the media URI.
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return Text(webkit_hit_test_result_get_link_uri(hit));
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return Text(webkit_hit_test_result_get_image_uri(hit));
    default:
      return Text(webkit_hit_test_result_get_media_uri(hit));
  }
}

// The URL's name with the extension of the bytes' type.
std::string HeldPictureName(const std::string& uri, const std::string& type) {
  return WithExtensionOfType(SafeFileName(FileNameOfUri(uri), "image"), type);
}

}  // namespace

// self_ holds a pointer to this object; callbacks keep weak_ptrs to it, so they find it expired
// once the members are destroyed. The action takes a string parameter, which carries the URI to
// save.
PageDownloads::PageDownloads(WebKitWebView* view, BrowserEngine& engine,
                             const std::unique_ptr<PictureRecord>& pictures, Status status,
                             AskForFile ask)
    : view_(view),
      engine_(engine),
      pictures_(pictures),
      status_(std::move(status)),
      ask_(std::move(ask)),
      saveAs_(g_simple_action_new("save-as", G_VARIANT_TYPE_STRING)),
      self_(std::make_shared<PageDownloads*>(this)) {}

// Releases the action created in the constructor; self_ goes with the other members, which expires
// the weak pointers held by pending callbacks.
PageDownloads::~PageDownloads() {
  g_object_unref(saveAs_);
}

// Any MIME type the engine cannot show is saved. Otherwise the page is saved only when the
// Content-Disposition disposition equals "attachment" ignoring ASCII case, so "ATTACHMENT;
// filename=a.zip" is saved, while "inline" or a missing header keeps the page shown.
bool PageDownloads::SavedInstead(WebKitResponsePolicyDecision* response) {
  if (!webkit_response_policy_decision_is_mime_type_supported(response)) return true;
  SoupMessageHeaders* headers =
      webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(response));
  g_autofree char* disposition = nullptr;
  if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
    return false;
  }
  return g_ascii_strcasecmp(disposition, "attachment") == 0;
}

void PageDownloads::Adopt(WebKitDownload* download) {
  // Skips downloads this object starts itself (startingDownload_ covers the engine call before the
  // mark is set), those already marked, and those of other views, so each download is followed
  // once.
  if (startingDownload_ || g_object_get_data(G_OBJECT(download), kFollowedMark) != nullptr ||
      webkit_download_get_web_view(download) != view_) {
    return;
  }
  // A page the engine cannot show came from the page still shown, whose link led to it.
  WebKitBackForwardListItem* shown =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  // picture is false: a page saved instead of shown is only marked, never recorded among saved
  // pictures. The page is "" when the list has no current item.
  const Origin origin{Text(webkit_uri_request_get_uri(webkit_download_get_request(download))),
                      shown ? Text(webkit_back_forward_list_item_get_uri(shown)) : "", false};
  // The added reference matches the one the engine returns to StartDownload, so FollowWithStatus
  // receives the same ownership either way. Passing false stores the file in the engine's download
  // folder without asking.
  FollowWithStatus(WEBKIT_DOWNLOAD(g_object_ref(download)), origin, false);
}

void PageDownloads::OfferSaveItems(WebKitContextMenu* menu, WebKitHitTestResult* hit) {
  // SaveAs later counts a saved URI as a picture when it equals this one; it is cleared when the
  // menu is not over an image.
  offeredImage_ = webkit_hit_test_result_context_is_image(hit)
                      ? Text(webkit_hit_test_result_get_image_uri(hit))
                      : std::string();
  gint position = 0;
  // next is read before the entry may be removed. position counts every original item, so the
  // replacement takes the same slot: in [Open, Save Image, Copy], the item at 1 is removed and
  // ours is inserted at 1.
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; ++position) {
    GList* next = item->next;
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(entry);
    for (const SaveItem& save : kSaveItems) {
      const std::string uri = save.action == action ? SavedUri(action, hit) : "";
      // A matching action with no URI, such as a link item with no link, keeps the engine's own
      // item.
      if (uri.empty()) continue;
      WebKitContextMenuItem* ours = webkit_context_menu_item_new_from_gaction(
          G_ACTION(saveAs_), save.caption, g_variant_new_string(uri.c_str()));
      webkit_context_menu_remove(menu, entry);
      webkit_context_menu_insert(menu, ours, position);
      break;
    }
    item = next;
  }
}

void PageDownloads::SaveAs(const std::string& uri) {
  // pictures_ refers to the control's unique_ptr, so it sees the record as it is now, null while
  // none is kept. Held pictures are written from the engine's bytes; anything else is downloaded,
  // asking where.
  const bool held = pictures_ && pictures_->Holds(uri);
  const Origin origin{uri, Text(webkit_web_view_get_uri(view_)), held || uri == offeredImage_};
  if (held) {
    SaveHeldPictureAs(origin);
  } else {
    FollowWithStatus(StartDownload(uri), origin, true);
  }
}

std::string PageDownloads::Keep(const Origin& origin, const std::filesystem::path& file,
                                const std::string& contentHash) {
  // Every file gets its origin marked. Only pictures go to the saved-pictures store. A given hash
  // spares re-reading the file, and "" means the file on disk is hashed.
  MarkFileOrigin(file, origin.uri, origin.page);
  if (!origin.picture) return "";
  const std::string hash = contentHash.empty() ? ContentHashOfFile(file) : contentHash;
  SavedPictures store = SavedPictures::OpenForUser();
  store.Record(SavedPicture{ComparableAddress(origin.uri), hash, file, origin.page});
  return store.Note();
}

WebKitDownload* PageDownloads::StartDownload(const std::string& uri) {
  // The flag is set only for the span of the engine call, so an Adopt triggered inside it returns
  // early; after that, the mark keeps Adopt off this download.
  startingDownload_ = true;
  WebKitDownload* download = webkit_web_view_download_uri(view_, uri.c_str());
  startingDownload_ = false;
  g_object_set_data(G_OBJECT(download), kFollowedMark, GINT_TO_POINTER(1));
  return download;
}

void PageDownloads::Ask(const std::filesystem::path& proposed, const SaveFileAnswer& answer) {
  std::error_code ignored;  // the chooser opens elsewhere when the folder cannot be made
  std::filesystem::create_directories(proposed.parent_path(), ignored);
  ask_(proposed, answer);
}

void PageDownloads::FollowWithStatus(WebKitDownload* download, const Origin& origin, bool ask) {
  const std::weak_ptr<PageDownloads*> owner = self_;
  DownloadPlan plan;
  plan.folder = engine_.DownloadFolder();
  if (ask) {
    // plan.ask is set only when asking; without it, the plan keeps just the folder.
    plan.ask = [owner](const std::filesystem::path& proposed, const SaveFileAnswer& answer) {
      if (const auto self = owner.lock()) (*self)->Ask(proposed, answer);
    };
  }
  FollowDownload(download, std::move(plan), [owner, origin](const DownloadReport& report) {
    std::string note;
    // Keep is static, so the file is marked and recorded even after this object is gone; only the
    // status text needs the owner.
    if (report.finished && !report.saved.empty()) note = Keep(origin, report.saved, "");
    const auto self = owner.lock();
    if (!self) return;
    (*self)->status_(note.empty() ? DownloadStatusText(report)
                                  : DownloadStatusText(report) + ". " + note);
  });
}

// The file chosen is written whole or not at all, replacing what is there (the user agreed).
void PageDownloads::SaveHeldPictureAs(const Origin& origin) {
  const std::weak_ptr<PageDownloads*> owner = self_;
  pictures_->Bytes(origin.uri, [owner, origin](GBytes* bytes, const std::string& type,
                                               const std::string& error) {
    const auto self = owner.lock();
    if (!self) return;
    if (!bytes) {
      (*self)->status_("Could not save the picture: " + error);
      return;
    }
    // The shared_ptr owns a reference to the bytes, keeping them alive until the chooser answers,
    // after the Bytes callback has returned.
    const std::shared_ptr<GBytes> held(g_bytes_ref(bytes), g_bytes_unref);
    (*self)->Ask((*self)->engine_.DownloadFolder() / HeldPictureName(origin.uri, type),
                 [owner, held, origin](const std::optional<std::filesystem::path>& file) {
                   const auto still = owner.lock();
                   // When the chooser was cancelled or this object is gone, nothing is written and
                   // no status is shown.
                   if (!still || !file) return;
                   const std::string name = file->filename().string();
                   const std::error_code failed = ReplaceFile(*file, ViewOf(held.get()));
                   if (failed) {
                     (*still)->status_("Could not save " + name + ": " + failed.message());
                     return;
                   }
                   // The hash is taken from the bytes in memory rather than re-reading the file.
                   // For Pictures/cat.jpg, the status reads "Saved cat.jpg in Pictures".
                   const std::string note = Keep(origin, *file, ContentHash(ViewOf(held.get())));
                   (*still)->status_("Saved " + name + " in " +
                                     file->parent_path().filename().string() +
                                     (note.empty() ? "" : ". " + note));
                 });
  });
}

std::function<void()> PageDownloads::SaveImage(
    const std::string& uri, const std::filesystem::path& folder,
    std::function<void(const BrowserControl::SavedFile&)> done) {
  if (pictures_ && pictures_->Holds(uri)) {
    // The bytes on screen: no second request, and nothing to wait for but the web process.
    auto cancelled = std::make_shared<bool>(false);
    const std::weak_ptr<PageDownloads*> owner = self_;
    pictures_->Bytes(uri, [owner, uri, folder, cancelled, done = std::move(done)](
                              GBytes* bytes, const std::string& type, const std::string&) {
      const auto self = owner.lock();
      // On this path done is called on every branch: with "cancelled" when cancelled or when the
      // owner has expired.
      if (*cancelled || !self) {
        done(BrowserControl::SavedFile{{}, "cancelled"});
      } else if (!bytes) {
        // The engine let go of them: fetch the picture as any other.
        (*self)->SaveImage(uri, folder, done);
      } else {
        std::error_code error;
        std::filesystem::path kept =
            KeepBytes(ViewOf(bytes), folder, HeldPictureName(uri, type), error);
        done(BrowserControl::SavedFile{std::move(kept), error ? error.message() : std::string()});
      }
    });
    return [cancelled] { *cancelled = true; };
  }
  // fallbackName names a file with no name of its own. A server silent for kImageStallSeconds is
  // given up. The function returned is FollowDownload's canceller.
  DownloadPlan plan;
  plan.folder = folder;
  plan.fallbackName = "image";
  plan.stallSeconds = kImageStallSeconds;
  return FollowDownload(
      StartDownload(uri), std::move(plan), [done = std::move(done)](const DownloadReport& report) {
        // Reports from before the end are dropped, so done is called from a finished report only.
        if (!report.finished) return;
        done(BrowserControl::SavedFile{report.saved,
                                       report.cancelled ? std::string("cancelled") : report.error});
      });
}

}  // namespace velmora
