// The browser control on WebKitGTK: one WebKitWebView, owned for the life of the control, whose
// signals are wired in one place (ConnectSignals) and raised again as the events of
// BrowserControl. When a page finishes loading, its body is read in a script world of our own
// (a page script cannot change what we read), with the picture elements of the live document,
// and handed over with DownloadComplete (and kept: Page()). A control whose pages run their scripts
// keeps the engine's record of the page's pictures (LoadedPictures(), PictureRecord), and reads a
// page that is still loading after a few seconds anyway. A response the engine cannot show, and the
// context menu's "Save ... As" items, are saved by PageDownloads, with their progress and outcome
// as the status text; find in page is PageFind's. A page whose web process ends is replaced by
// the program's own page that says so (CrashedPage), under its address, until Refresh loads it
// again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosted/BrowserControl.h"
#include "hosted/BrowserEngine.h"
#include "hosted/CrashedPage.h"
#include "hosted/PageDownloads.h"
#include "hosted/PageFind.h"
#include "hosted/PageRead.h"
#include "hosted/PaneSession.h"
#include "hosted/PictureChannel.h"
#include "hosted/PictureRecord.h"
#include "hosted/StillLoadingWatch.h"
#include "hosted/ViewPictureItem.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitUserScript WebKitUserScript;

namespace velmora {

// Whether the pages a control shows may run their own scripts. The control's own page reads run
// either way.
enum class PageScripts { kOn, kOff };

class WebKitBrowserControl : public BrowserControl {
 public:
  // A view in the engine's web context. A control made `relatedTo` another shares that
  // control's web process (the panes that show generated pages cost no extra process); both
  // must come from the same engine. Throws std::invalid_argument otherwise. A control with page
  // scripts off has settings of its own (a related view would otherwise share its relative's).
  explicit WebKitBrowserControl(BrowserEngine& engine, WebKitBrowserControl* relatedTo = nullptr,
                                PageScripts scripts = PageScripts::kOn);
  // Takes the view out of its window; a read still running is abandoned.
  ~WebKitBrowserControl() override;
  WebKitBrowserControl(const WebKitBrowserControl&) = delete;
  WebKitBrowserControl& operator=(const WebKitBrowserControl&) = delete;

  // Starts loading the page its window will ask for first, before there is a window (the
  // program does this while its splash is on screen): `address`, or the current page of the
  // back/forward list `state` (SessionState of another run, whose page is `address`) when the
  // view takes it. The page is read and its pictures recorded as any other; the first Navigate
  // to the same address then shows it as it is.
  void StartFirstLoad(const std::string& address, const std::string& state = "");

  void Navigate(const std::string& address) override;
  void Navigate2(const std::string& path) override;
  void GoBack() override;
  void GoForward() override;
  void GoHome() override;
  void Stop() override;
  void Refresh() override;

  std::string LocationURL() const override;
  std::string LocationName() const override;
  SharedSnapshot Page() const override { return page_; }
  std::vector<LoadedPicture> LoadedPictures(std::size_t from = 0) const override;
  // From the record of pictures (PictureRecord).
  void HeldBytes(const std::string& url, std::function<void(const Bytes& bytes)> done) override;
  bool PageStillLoading() const override { return stillLoading_; }

  void Find(const std::string& text, bool backwards) override;
  void EndFind() override;
  std::function<void()> SaveImage(const std::string& uri, const std::filesystem::path& folder,
                                  std::function<void(const SavedFile&)> done) override;
  void GetServedPage(std::function<void(const ServedPage&)> done) override;
  // What the context menu's "Save ... As" items do: asks where (SaveFileWanted; nothing is saved
  // without a receiver), then writes the bytes the record holds for the picture at `uri`, or
  // downloads it there.
  void SaveAs(const std::string& uri);

  // The view's back/forward list (hosted/PaneSession.h).
  std::string SessionState() const override { return PaneSessionState(view_); }
  bool RestoreSessionState(const std::string& state) override {
    return RestorePaneSession(view_, state);
  }

  double ZoomLevel() const override;
  void SetZoomLevel(double level) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  Gtk::Widget& Widget() override;

  // The engine's record of the page's pictures; null when the control keeps none.
  const PictureRecord* Pictures() const noexcept { return pictures_.get(); }
  // Keeps no record from now on (to measure what the record costs).
  void StopPictureRecord();
  // Holds `bytes` as the record's own for the picture at `url` (PictureRecord::Adopt) until the
  // next page: HeldBytes, SaveImage and Copy Image then have them without a request.
  void AdoptBytes(const std::string& url, const Bytes& bytes, const std::string& mimeType);
  // What the engine cannot show is not saved instead: its load fails (a page read in the
  // background).
  void RefuseDownloads() noexcept { refusesDownloads_ = true; }
  // Reads the page as it is now (a page that changed since its load, an endless feed scrolled):
  // DownloadComplete comes again with the new read.
  void ReadAgain() { StartPageRead(); }

  // The WebKit view itself, for what the interface does not cover.
  WebKitWebView* View() const noexcept { return view_; }

 private:
  struct Handlers;
  friend struct Handlers;
  struct PageRead;

  void ConnectSignals();
  void LoadUri(const std::string& uri);
  // Starts reading the body and base URL of the page that just finished; a read started
  // earlier is cancelled, so only the newest one is kept.
  // `early`: the page is still loading (see StillLoadingWatch).
  void StartPageRead(bool early = false);
  void CancelPageRead();
  // The record of pictures: the frames' reports, and the page that keeps loading.
  void WatchPictures();
  void OnPictureMessage(const PictureMessage& message);
  // Keeps what a read brought back (`failure` says why it brought nothing), unless a newer load
  // or read has made it stale, and raises DownloadComplete.
  void FinishPageRead(const PageRead& read, PageReadAnswer snapshot, const std::string& failure);

  BrowserEngine& engine_;
  WebKitWebView* view_ = nullptr;  // our own reference

  // Answers of a read that arrive after this control is gone find this token expired.
  std::shared_ptr<WebKitBrowserControl*> self_;
  GCancellable* pendingRead_ = nullptr;
  // Counts the loads started (and web processes lost): a read belongs to one load and is
  // dropped when another load has started since.
  std::uint64_t loadGeneration_ = 0;
  // Counts the reads started: only the newest read of a load is kept.
  std::uint64_t readSerial_ = 0;
  // Set when the load that is ending failed and WebKit is about to show its error page.
  bool errorPageComing_ = false;
  // Set when the load that is ending became a download.
  bool downloadedInstead_ = false;
  bool refusesDownloads_ = false;

  SharedSnapshot page_ = std::make_shared<const PageSnapshot>();
  bool stillLoading_ = false;
  // A control whose pages run no scripts shows the pages the program writes itself: they are
  // not read (Page() stays empty), their loads only end.
  bool readsPages_ = true;

  // The engine's record of the page's pictures; null for a control whose pages run no scripts
  // (the generated panes).
  std::unique_ptr<PictureRecord> pictures_;
  WebKitUserContentManager* contentManager_ = nullptr;  // ours to unregister from
  WebKitUserScript* originsScript_ = nullptr;
  StillLoadingWatch loadWatch_;

  // The page StartFirstLoad began; cleared by the first load asked for after it.
  std::string adoptedUri_;
  std::unique_ptr<PageDownloads> downloads_;
  // The context menu's "View Picture".
  ViewPictureItem viewPicture_{[this](const std::string& url) { PictureViewAsked.emit(url); }};
  // The page shown in the place of one whose web process ended.
  CrashedPage crashed_;
  PageFind find_{nullptr, kMaxCountedMatches};
};

}  // namespace velmora
