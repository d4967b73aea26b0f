// The browser control on WebKitGTK. Start at ConnectSignals: every WebKit signal the control
// listens to is wired there, and Handlers holds one function per signal.
#include "hosted/WebKitBrowserControl.h"

#include <glibmm/main.h>
#include <glibmm/utility.h>
#include <gtkmm/main.h>
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <stdexcept>
#include <utility>

#include "hosted/AddressFixup.h"
#include "hosted/ServedPage.h"

namespace velmora {

namespace {

// Our own script world: the page's scripts run in another one, so they cannot redefine the
// getters this reads with (Element.prototype.outerHTML, document.body) nor see our script.
constexpr const char* kReadWorld = "velmora-page-reader";

constexpr const char* kDoneText = "Done";
constexpr const char* kStillLoadingText =
    "Still loading\u2026 The Source Code and Images tabs show what has arrived so far";

// The channel by which the frames of a page report what they load (picture-origins.js).
constexpr const char* kPictureChannel = "velmoraPictures";

// A text the engine hands over, "" for none.
constexpr auto& Text = Glib::convert_const_gchar_ptr_to_stdstring;

// A text of the engine's that is ours to free, "" for none.
constexpr auto& TakeString = Glib::convert_return_gchar_ptr_to_stdstring;

}  // namespace

// One read of a finished page, as handed to WebKit's callback: it may answer after the control
// is gone, or after a newer load or read made it stale.
struct WebKitBrowserControl::PageRead {
  std::weak_ptr<WebKitBrowserControl*> owner;
  std::uint64_t generation;
  std::uint64_t serial;
  bool early;
};

// The handlers of the WebKit signals, named on_<object>_<signal>; `data` is the control.
struct WebKitBrowserControl::Handlers {
  static WebKitBrowserControl& Self(gpointer data) {
    return *static_cast<WebKitBrowserControl*>(data);
  }

  // The page life cycle. STARTED begins a load; FINISHED ends it, whether it succeeded or
  // not. A failed load finishes twice: once for itself and once for the engine's error page.
  static void on_view_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    WebKitBrowserControl& self = Self(data);
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        // Whatever is still being read belongs to the page being left.
        ++self.loadGeneration_;
        self.errorPageComing_ = false;
        self.downloadedInstead_ = false;
        self.CancelPageRead();
        self.loadWatch_.Stop();
        self.crashed_.LoadStarted(Text(webkit_web_view_get_uri(view)));
        self.StatusTextChange.emit("Opening " + Text(webkit_web_view_get_uri(view)) + "\u2026");
        self.DownloadBegin.emit();
        break;
      case WEBKIT_LOAD_REDIRECTED:
        self.StatusTextChange.emit("Opening " + Text(webkit_web_view_get_uri(view)) + "\u2026");
        break;
      case WEBKIT_LOAD_COMMITTED:
        // The page is now the one shown: its address and title follow even when it has no title
        // (a title that stays empty raises no notify::title). Its pictures start a new record
        // (the page's own resource may be one: a picture shown on its own).
        if (self.pictures_) {
          self.pictures_->Clear();
          if (WebKitWebResource* main = webkit_web_view_get_main_resource(view)) {
            self.pictures_->Follow(main);
          }
          self.loadWatch_.Start();
        }
        self.TitleChange.emit(Text(webkit_web_view_get_title(view)));
        break;
      case WEBKIT_LOAD_FINISHED:
        self.loadWatch_.Stop();
        // The failed load's own FINISHED: the page still shown is the one being left, and the
        // error page that replaces it finishes on its own. Read that one instead.
        if (self.errorPageComing_) {
          self.errorPageComing_ = false;
          break;
        }
        if (self.downloadedInstead_) {
          // The address and caption go back to the page still shown.
          self.downloadedInstead_ = false;
          self.TitleChange.emit(Text(webkit_web_view_get_title(view)));
          break;
        }
        if (!self.readsPages_) {
          self.page_ =
              std::make_shared<const PageSnapshot>(PageSnapshot{"", self.LocationURL(), ""});
          self.StatusTextChange.emit(kDoneText);
          const SharedSnapshot page = self.page_;
          self.DownloadComplete.emit(page);
          break;
        }
        self.StartPageRead();
        break;
    }
  }

  // Returning FALSE lets WebKit show its own error page for the failed address. WebKit's own
  // handler runs next and stops the emission when it shows the page; when it shows none (a
  // cancelled load: Stop, or a new address), the emission goes on to the handler below.
  static gboolean on_view_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                      gpointer data) {
    WebKitBrowserControl& self = Self(data);
    self.errorPageComing_ = true;
    // The address turned out to be a download: the page shown stays, and is not read again.
    self.downloadedInstead_ = g_error_matches(
        error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    return FALSE;
  }

  // Connected after WebKit's handler: reached only when WebKit showed no error page, so the
  // failed load's FINISHED is the last one and the page still shown is read then.
  static gboolean on_view_load_failed_no_error_page(WebKitWebView*, WebKitLoadEvent, gchar*,
                                                    GError*, gpointer data) {
    Self(data).errorPageComing_ = false;
    return FALSE;
  }

  // A certificate that does not check out: the load fails visibly (the context's policy is to
  // fail); the certificate is never allowed from here.
  static gboolean on_view_load_failed_with_tls_errors(WebKitWebView*, gchar*, GTlsCertificate*,
                                                      GTlsCertificateFlags, gpointer) {
    return FALSE;
  }

  static void on_view_notify_estimated_load_progress(GObject* view, GParamSpec*, gpointer data) {
    const double progress = webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(view));
    Self(data).ProgressChange.emit(std::lround(progress * 100.0), 100);
  }

  // The title may change after FINISHED (a script sets it), so it is reported on its own.
  static void on_view_notify_title(GObject* view, GParamSpec*, gpointer data) {
    Self(data).TitleChange.emit(Text(webkit_web_view_get_title(WEBKIT_WEB_VIEW(view))));
  }

  // The link under the pointer goes to the status bar; leaving it clears the text.
  static void on_view_mouse_target_changed(WebKitWebView*, WebKitHitTestResult* hit, guint,
                                           gpointer data) {
    const bool onLink = webkit_hit_test_result_context_is_link(hit);
    Self(data).StatusTextChange.emit(onLink ? Text(webkit_hit_test_result_get_link_uri(hit))
                                            : std::string());
  }

  // The page's web process ended (a crash, too much memory, or on request). No FINISHED will
  // come for what was loading: drop any read in progress, show the page that says so under the
  // lost page's address, and tell the user how to get it back: Refresh loads it again in a new
  // web process.
  static void on_view_web_process_terminated(WebKitWebView* view,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
    WebKitBrowserControl& self = Self(data);
    ++self.loadGeneration_;
    self.errorPageComing_ = false;
    self.CancelPageRead();
    self.StatusTextChange.emit(self.crashed_.Show(view, reason));
  }

  // A link that asks for a new window (target="_blank") the user clicked goes where links
  // opened aside go, or else opens in this view; windows that a script opens on its own are not
  // created.
  static GtkWidget* on_view_create(WebKitWebView* view, WebKitNavigationAction* action,
                                   gpointer data) {
    if (!webkit_navigation_action_is_user_gesture(action)) return nullptr;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    WebKitBrowserControl& self = Self(data);
    if (self.LinkOpenedAside.empty()) {
      webkit_web_view_load_request(view, request);
      return nullptr;
    }
    RaiseLinkOpenedAside(self, webkit_uri_request_get_uri(request));
    return nullptr;
  }

  // A main page the engine cannot show, or one its server marks as an attachment, is saved
  // instead; a link opened aside is raised as LinkOpenedAside when someone takes it; every other
  // decision is WebKit's own.
  static gboolean on_view_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return TakeLinkOpenedAside(Self(data), WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
        !PageDownloads::SavedInstead(response)) {
      return FALSE;
    }
    if (Self(data).refusesDownloads_) {
      webkit_policy_decision_ignore(decision);
    } else {
      webkit_policy_decision_download(decision);
    }
    return TRUE;
  }

  // A Ctrl+click or a middle click on a link, when the control's owner takes such links: the
  // pane does not follow it.
  static gboolean TakeLinkOpenedAside(WebKitBrowserControl& self,
                                      WebKitNavigationPolicyDecision* decision) {
    if (self.LinkOpenedAside.empty()) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    if (webkit_navigation_action_get_navigation_type(action) !=
        WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
      return FALSE;
    }
    const guint button = webkit_navigation_action_get_mouse_button(action);
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    const bool aside = button == GDK_BUTTON_MIDDLE ||
                       (button == GDK_BUTTON_PRIMARY && (modifiers & GDK_CONTROL_MASK) != 0);
    if (!aside) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    RaiseLinkOpenedAside(self, uri);
    return TRUE;
  }

  // Once the engine is done with the click: a receiver may hide this view (another tab) or open
  // another window.
  static void RaiseLinkOpenedAside(WebKitBrowserControl& self, const char* uri) {
    Glib::signal_idle().connect_once([owner = std::weak_ptr<WebKitBrowserControl*>(self.self_),
                                      url = std::string(uri != nullptr ? uri : "")] {
      if (const auto control = owner.lock()) (*control)->LinkOpenedAside.emit(url);
    });
  }

  // Every download of the web context is announced here (one of webkit_web_view_download_uri
  // during that call or after it); this control follows those of its own view that nobody
  // follows yet.
  static void on_context_download_started(WebKitWebContext*, WebKitDownload* download,
                                          gpointer data) {
    Self(data).downloads_->Adopt(download);
  }

  // The menu's items that save something become ours when the owner answers where files go.
  static gboolean on_view_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                       WebKitHitTestResult* hit, gpointer data) {
    WebKitBrowserControl& self = Self(data);
    if (!self.SaveFileWanted.empty()) self.downloads_->OfferSaveItems(menu, hit);
    if (!self.PictureViewAsked.empty()) self.viewPicture_.Offer(menu, hit);
    return FALSE;
  }

  static void on_action_activate(GSimpleAction*, GVariant* variant, gpointer data) {
    Self(data).SaveAs(g_variant_get_string(variant, nullptr));
  }

  static void on_find_counted_matches(WebKitFindController*, guint count, gpointer data) {
    Self(data).FindResult.emit(count == G_MAXUINT ? kManyMatches : count);
  }

  static void on_find_failed_to_find_text(WebKitFindController*, gpointer data) {
    Self(data).FindResult.emit(0);
  }

  // Each resource of the page and its frames, the page's own among them, as it starts loading.
  static void on_view_resource_load_started(WebKitWebView*, WebKitWebResource* resource,
                                            WebKitURIRequest*, gpointer data) {
    WebKitBrowserControl& self = Self(data);
    if (self.pictures_) self.pictures_->Follow(resource);
  }

  // A frame's report of what it loads (picture-origins.js), as JSON text.
  static void on_manager_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                        gpointer data) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    if (auto message = ParsePictureMessage(TakeString(jsc_value_to_string(value))))
      Self(data).OnPictureMessage(*message);
  }

  // WebKit's answer to a read. The view outlives the call (WebKit holds it for the call), the
  // control may not.
  static void on_view_page_read(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PageRead> read(static_cast<PageRead*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    std::optional<PageReadAnswer> answer;
    if (value && jsc_value_is_string(value))
      answer = ParsePageRead(TakeString(jsc_value_to_string(value)));
    const std::string failure = answer  ? ""
                                : error ? error->message
                                : value ? "the page's answer could not be read"
                                        : "the page gave no answer";
    const std::shared_ptr<WebKitBrowserControl*> owner = read->owner.lock();
    if (!owner || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    (*owner)->FinishPageRead(*read, answer ? std::move(*answer) : PageReadAnswer(), failure);
  }
};

WebKitBrowserControl::WebKitBrowserControl(BrowserEngine& engine, WebKitBrowserControl* relatedTo,
                                           PageScripts scripts)
    : engine_(engine),
      self_(std::make_shared<WebKitBrowserControl*>(this)),
      loadWatch_([this] { return webkit_web_view_is_loading(view_) != FALSE; },
                 [this] { StartPageRead(true); }) {
  if (relatedTo && &relatedTo->engine_ != &engine) {
    throw std::invalid_argument("a related browser control must come from the same engine");
  }
  // gtkmm must know its widget types before it can wrap the view (a no-op after the first time,
  // and done already when the program runs a Gtk::Application).
  Gtk::Main::init_gtkmm_internals();

  view_ = engine.NewView(relatedTo ? relatedTo->view_ : nullptr, scripts == PageScripts::kOn);
  find_ = PageFind(view_, kMaxCountedMatches);
  downloads_ = std::make_unique<PageDownloads>(
      view_, engine, pictures_, [this](const std::string& text) { StatusTextChange.emit(text); },
      [this](const std::filesystem::path& proposed, const SaveFileAnswer& answer) {
        SaveFileWanted.empty() ? answer(std::nullopt) : SaveFileWanted.emit(proposed, answer);
      });
  gtk_widget_show(GTK_WIDGET(view_));
  ConnectSignals();
  readsPages_ = scripts == PageScripts::kOn;
  if (readsPages_) WatchPictures();
}

WebKitBrowserControl::~WebKitBrowserControl() {
  self_.reset();
  CancelPageRead();
  loadWatch_.Stop();
  StopPictureRecord();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(view_), this);
  g_signal_handlers_disconnect_by_data(engine_.Context(), this);
  g_signal_handlers_disconnect_by_data(downloads_->Action(), this);
  // Out of its window (a window may still show it) and then gone with our reference.
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
}

void WebKitBrowserControl::ConnectSignals() {
  g_signal_connect(view_, "load-changed", G_CALLBACK(Handlers::on_view_load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(Handlers::on_view_load_failed), this);
  g_signal_connect_after(view_, "load-failed",
                         G_CALLBACK(Handlers::on_view_load_failed_no_error_page), this);
  g_signal_connect(view_, "load-failed-with-tls-errors",
                   G_CALLBACK(Handlers::on_view_load_failed_with_tls_errors), this);
  g_signal_connect(view_, "notify::estimated-load-progress",
                   G_CALLBACK(Handlers::on_view_notify_estimated_load_progress), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(Handlers::on_view_notify_title), this);
  g_signal_connect(view_, "mouse-target-changed",
                   G_CALLBACK(Handlers::on_view_mouse_target_changed), this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(Handlers::on_view_web_process_terminated), this);
  g_signal_connect(view_, "create", G_CALLBACK(Handlers::on_view_create), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(Handlers::on_view_decide_policy), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(Handlers::on_view_context_menu), this);
  g_signal_connect(view_, "resource-load-started",
                   G_CALLBACK(Handlers::on_view_resource_load_started), this);
  g_signal_connect(engine_.Context(), "download-started",
                   G_CALLBACK(Handlers::on_context_download_started), this);
  g_signal_connect(downloads_->Action(), "activate", G_CALLBACK(Handlers::on_action_activate),
                   this);
  WebKitFindController* find = webkit_web_view_get_find_controller(view_);
  g_signal_connect(find, "counted-matches", G_CALLBACK(Handlers::on_find_counted_matches), this);
  g_signal_connect(find, "failed-to-find-text", G_CALLBACK(Handlers::on_find_failed_to_find_text),
                   this);
}

void WebKitBrowserControl::StartFirstLoad(const std::string& address, const std::string& state) {
  adoptedUri_ = AddressToUri(address);
  if (!RestorePaneSession(view_, state)) webkit_web_view_load_uri(view_, adoptedUri_.c_str());
}

void WebKitBrowserControl::LoadUri(const std::string& uri) {
  // The first load asked for, of the page StartFirstLoad began: what it shows (that page, or
  // where the page sent it on) is the one shown. A load still under way finishes as any other; a
  // finished one is read again now, for the window that asks.
  if (!adoptedUri_.empty()) {
    const bool shown = uri == adoptedUri_;
    adoptedUri_.clear();
    if (shown) {
      TitleChange.emit(Text(webkit_web_view_get_title(view_)));
      if (!webkit_web_view_is_loading(view_)) StartPageRead();
      return;
    }
  }
  webkit_web_view_load_uri(view_, uri.c_str());
}

void WebKitBrowserControl::Navigate(const std::string& address) {
  LoadUri(AddressToUri(address));
}

void WebKitBrowserControl::Navigate2(const std::string& path) {
  LoadUri(PathToUri(path));
}

void WebKitBrowserControl::GoBack() {
  if (webkit_web_view_can_go_back(view_)) webkit_web_view_go_back(view_);
}

void WebKitBrowserControl::GoForward() {
  if (webkit_web_view_can_go_forward(view_)) webkit_web_view_go_forward(view_);
}

void WebKitBrowserControl::GoHome() {
  LoadUri(engine_.StartPageUri());
}

void WebKitBrowserControl::Stop() {
  webkit_web_view_stop_loading(view_);
}

void WebKitBrowserControl::Refresh() {
  // In the place of a page whose web process ended: that page again.
  if (!crashed_.Address().empty()) return LoadUri(std::string(crashed_.Address()));
  webkit_web_view_reload(view_);
}

std::string WebKitBrowserControl::LocationURL() const {
  return Text(webkit_web_view_get_uri(view_));
}

std::string WebKitBrowserControl::LocationName() const {
  std::string title = Text(webkit_web_view_get_title(view_));
  return title.empty() ? LocationURL() : title;
}

// gtkmm's wrapper of the view, looked up each time: the view owns it, and a window that is
// destroyed before the control takes the wrapper with it (a new one is made then).
Gtk::Widget& WebKitBrowserControl::Widget() {
  return *Glib::wrap(GTK_WIDGET(view_));
}

void WebKitBrowserControl::Find(const std::string& text, bool backwards) {
  if (!text.empty()) {
    find_.Find(text, backwards);
    return;
  }
  find_.End();
  FindResult.emit(0);
}

void WebKitBrowserControl::EndFind() {
  find_.End();
}

std::function<void()> WebKitBrowserControl::SaveImage(const std::string& uri,
                                                      const std::filesystem::path& folder,
                                                      std::function<void(const SavedFile&)> done) {
  return downloads_->SaveImage(uri, folder, std::move(done));
}

void WebKitBrowserControl::SaveAs(const std::string& uri) {
  downloads_->SaveAs(uri);
}

double WebKitBrowserControl::ZoomLevel() const {
  return webkit_web_view_get_zoom_level(view_);
}

void WebKitBrowserControl::SetZoomLevel(double level) {
  webkit_web_view_set_zoom_level(view_, level);
}

bool WebKitBrowserControl::Visible() const {
  return gtk_widget_get_visible(GTK_WIDGET(view_));
}

void WebKitBrowserControl::SetVisible(bool visible) {
  gtk_widget_set_visible(GTK_WIDGET(view_), visible);
}

void WebKitBrowserControl::StartPageRead(bool early) {
  CancelPageRead();
  pendingRead_ = g_cancellable_new();
  auto* read = new PageRead{self_, loadGeneration_, ++readSerial_, early};
  webkit_web_view_evaluate_javascript(view_, kPageReadScript, -1, kReadWorld, nullptr, pendingRead_,
                                      Handlers::on_view_page_read, read);
}

void WebKitBrowserControl::CancelPageRead() {
  if (pendingRead_) g_cancellable_cancel(pendingRead_);
  g_clear_object(&pendingRead_);
}

void WebKitBrowserControl::FinishPageRead(const PageRead& read, PageReadAnswer snapshot,
                                          const std::string& failure) {
  // Stale: a newer load started, or this load finished again (its error page) since.
  if (read.generation != loadGeneration_ || read.serial != readSerial_) return;
  g_clear_object(&pendingRead_);
  // A read that failed leaves an empty snapshot: the page shown is not the one read before.
  if (!failure.empty()) g_warning("Could not read the page: %s", failure.c_str());
  stillLoading_ = read.early;
  if (pictures_) pictures_->NoteGenerated(snapshot.generatedUrls);
  page_ = std::make_shared<const PageSnapshot>(
      PageSnapshot{std::move(snapshot.bodyHtml), LocationURL(), std::move(snapshot.baseUrl),
                   std::move(snapshot.imageElements), std::move(snapshot.hiddenMarkup),
                   LoadedPictures(), std::move(snapshot.licence)});
  StatusTextChange.emit(read.early ? kStillLoadingText : kDoneText);
  // Last: a handler may navigate again, or even close the window that owns this control (the
  // handlers share the read, which outlives it).
  const SharedSnapshot page = page_;
  DownloadComplete.emit(page);
}

std::vector<LoadedPicture> WebKitBrowserControl::LoadedPictures(std::size_t from) const {
  return pictures_ ? pictures_->Pictures(from) : std::vector<LoadedPicture>();
}

void WebKitBrowserControl::HeldBytes(const std::string& url,
                                     std::function<void(const Bytes& bytes)> done) {
  if (!pictures_) {
    done({});
    return;
  }
  pictures_->Bytes(url,
                   [done = std::move(done)](GBytes* bytes, const std::string&, const std::string&) {
                     done(bytes ? Glib::wrap(bytes, true) : Bytes());
                   });
}

void WebKitBrowserControl::AdoptBytes(const std::string& url, const Bytes& bytes,
                                      const std::string& mimeType) {
  if (pictures_ && bytes) pictures_->Adopt(url, bytes->gobj(), mimeType);
}

void WebKitBrowserControl::StopPictureRecord() {
  if (contentManager_) {
    g_signal_handlers_disconnect_by_data(contentManager_, this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(
        contentManager_, kPictureChannel, kReadWorld);
    webkit_user_content_manager_remove_script(contentManager_, originsScript_);
    webkit_user_script_unref(originsScript_);
    originsScript_ = nullptr;
    g_clear_object(&contentManager_);
  }
  pictures_.reset();
}

void WebKitBrowserControl::WatchPictures() {
  pictures_ = std::make_unique<PictureRecord>();
  pictures_->PictureAdded.connect([this] { PicturesLoaded.emit(); });
  pictures_->LimitReached.connect([this] {
    StatusTextChange.emit(
        "This page shows more than " + std::to_string(PictureRecord::kMaxPictures) +
        " pictures; the gallery lists the first " + std::to_string(PictureRecord::kMaxPictures));
  });
  // The frames' reports come in on the view's content manager, which views made related to this
  // one share: a report names its page, and only this view's page is taken.
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  g_signal_connect(manager, (std::string("script-message-received::") + kPictureChannel).c_str(),
                   G_CALLBACK(Handlers::on_manager_script_message), this);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(
          manager, kPictureChannel, kReadWorld)) {
    // Another control of this content manager listens already: its record is kept, not ours.
    g_signal_handlers_disconnect_by_data(manager, this);
    return;
  }
  contentManager_ = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager));
  originsScript_ = webkit_user_script_new_for_world(
      kPictureOriginsScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kReadWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, originsScript_);
}

void WebKitBrowserControl::OnPictureMessage(const PictureMessage& message) {
  // A report from the page of another view (a generated pane) is not about this page; a frame
  // cannot name its page when that is of another origin, so a frame's report is taken.
  if (!pictures_ || (message.frame.empty() && message.page != LocationURL())) return;
  if (message.parsed) {
    loadWatch_.Parsed();
    return;
  }
  for (const auto& [url, initiator] : message.origins)
    pictures_->NoteOrigin(url, initiator, message.frame);
}

void WebKitBrowserControl::GetServedPage(std::function<void(const ServedPage&)> done) {
  ReadServedPage(view_, self_, std::move(done));
}

}  // namespace velmora
