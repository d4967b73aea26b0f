#include "hosted/BackgroundPages.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <utility>

#include "analysis/WorkFiles.h"
#include "hosted/BrowserEngine.h"
#include "hosted/FeedScroll.h"
#include "hosted/QuietPage.h"
#include "hosted/WebKitBrowserControl.h"

namespace velmora {

// A browser control in an offscreen window, kept for the next page once it has read one.
struct BackgroundPages::View {
  std::unique_ptr<WebKitBrowserControl> control;
  GtkWidget* window = nullptr;  // ours

  ~View() {
    control.reset();
    if (window) gtk_widget_destroy(window);
  }
};

struct BackgroundPages::Job {
  Loaded loaded;
  Done done;
  std::unique_ptr<View> view;
  WebKitBrowserControl* control = nullptr;  // the view's
  std::unique_ptr<QuietPage> quiet;
  std::unique_ptr<FeedScroll> feed;
  sigc::connection readAgain;
  unsigned scrollScreens = 0;
  std::weak_ptr<BackgroundPages*> owner;
  gulong failedHandler = 0;
  std::size_t bytesAsked = 0;
  std::size_t bytesAnswered = 0;
  bool analysed = false;

  ~Job() {
    readAgain.disconnect();
    feed.reset();
    quiet.reset();
    if (failedHandler != 0 && view) g_signal_handler_disconnect(control->View(), failedHandler);
  }
};

BackgroundPages::BackgroundPages(BrowserEngine& engine, unsigned mostSeconds,
                                 WebKitBrowserControl* relatedTo)
    : engine_(engine),
      mostSeconds_(mostSeconds),
      related_(relatedTo),
      anchor_(relatedTo),
      self_(std::make_shared<BackgroundPages*>(this)) {}

BackgroundPages::~BackgroundPages() {
  CancelAll();
}

std::size_t BackgroundPages::Room() const noexcept {
  const std::size_t busy = jobs_.size() + waiting_.size();
  return busy >= kMostAtOnce ? 0 : kMostAtOnce - busy;
}

void BackgroundPages::CancelAll() {
  waiting_.clear();
  // Views on their way back belong to this generation: they go instead.
  ++generation_;
  views_ = 0;
  anchor_ = related_;
  jobs_.clear();
  idle_.clear();
}

std::unique_ptr<BackgroundPages::View> BackgroundPages::TakeView() {
  if (!idle_.empty()) {
    std::unique_ptr<View> view = std::move(idle_.back());
    idle_.pop_back();
    return view;
  }
  if (views_ >= kMostAtOnce) return nullptr;
  auto view = std::make_unique<View>();
  // The views share one web process: the pages read in the background cost one more process,
  // however many there are.
  view->control = std::make_unique<WebKitBrowserControl>(engine_, anchor_);
  if (!anchor_) anchor_ = view->control.get();
  // A page read in the background neither downloads nor makes a sound, and is not kept for
  // going back once it is let go.
  view->control->RefuseDownloads();
  WebKitWebView* web = view->control->View();
  webkit_web_view_set_is_muted(web, TRUE);
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_default_charset(settings, "UTF-8");
  webkit_web_view_set_settings(web, settings);
  view->window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(view->window), 1280, 1024);
  gtk_container_add(GTK_CONTAINER(view->window), GTK_WIDGET(view->control->View()));
  gtk_widget_show_all(view->window);
  ++views_;
  return view;
}

void BackgroundPages::Load(const std::string& address, Done done, unsigned scrollScreens) {
  waiting_.push_back({address, std::move(done), scrollScreens});
  StartWaiting();
}

void BackgroundPages::StartWaiting() {
  while (!waiting_.empty()) {
    std::unique_ptr<View> view = TakeView();
    if (!view) return;
    auto job = std::make_unique<Job>();
    job->loaded.address = std::move(waiting_.front().address);
    job->done = std::move(waiting_.front().done);
    job->scrollScreens = waiting_.front().scrollScreens;
    waiting_.pop_front();
    job->view = std::move(view);
    job->control = job->view->control.get();
    WebKitBrowserControl& control = *job->control;

    Job* raw = job.get();
    raw->owner = self_;
    // A page that cannot be had (no server, refused, not a page) ends the job at once; the
    // engine's error page is not analysed.
    job->failedHandler = g_signal_connect(
        control.View(), "load-failed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
          auto* failed = static_cast<Job*>(data);
          // A load the page itself replaced by another (a script going elsewhere) is no failure.
          if (failed->analysed ||
              g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
            return FALSE;
          }
          failed->analysed = true;
          failed->quiet.reset();
          failed->loaded.failure =
              g_error_matches(error, WEBKIT_POLICY_ERROR,
                              WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
                  ? "not a page"
                  : (error && error->message ? error->message : "the page failed");
          // Once WebKit is done with the signal.
          Glib::signal_idle().connect_once([owner = failed->owner, failed] {
            if (const auto pages = owner.lock()) (*pages)->Finish(failed);
          });
          return FALSE;
        }),
        raw);
    job->quiet = std::make_unique<QuietPage>(
        control,
        [this, raw](QuietPage::Outcome outcome) {
          raw->analysed = true;
          if (outcome == QuietPage::Outcome::kNoRead) {
            raw->loaded.failure =
                "no read of the page within " + std::to_string(mostSeconds_) + " s";
            Finish(raw);
            return;
          }
          if (outcome == QuietPage::Outcome::kStillLoading) {
            raw->loaded.failure =
                "still loading after " + std::to_string(mostSeconds_) + " s; taken as it was";
          }
          if (raw->scrollScreens == 0) {
            Take(raw);
            return;
          }
          raw->feed = std::make_unique<FeedScroll>(
              *raw->control, raw->scrollScreens, [this, raw](unsigned) {
                raw->readAgain =
                    raw->control->DownloadComplete.connect([this, raw](const SharedSnapshot&) {
                      raw->readAgain.disconnect();
                      Take(raw);
                    });
                raw->control->ReadAgain();
              });
        },
        mostSeconds_, kQuietMs);
    control.Navigate(job->loaded.address);
    jobs_.push_back(std::move(job));
  }
}

void BackgroundPages::Take(Job* job) {
  PageSnapshot snapshot = *job->control->Page();
  snapshot.loadedPictures = job->control->LoadedPictures();
  job->loaded.page =
      AnalyzePage(std::move(snapshot), WorkFiles::InMemory(), job->control->LocationName());
  for (const PictureEntry& entry : job->loaded.page->entries) {
    if (entry.picture.loaded) ++job->bytesAsked;
  }
  if (job->bytesAsked == 0) {
    Finish(job);
    return;
  }
  for (const PictureEntry& entry : job->loaded.page->entries) {
    if (!entry.picture.loaded) continue;
    const std::string url = entry.picture.url;
    job->control->HeldBytes(url,
                            [this, job, owner = job->owner, url](const BrowserControl::Bytes& b) {
                              if (owner.expired()) return;
                              if (b) job->loaded.bytes[url] = b;
                              if (++job->bytesAnswered == job->bytesAsked) Finish(job);
                            });
  }
}

void BackgroundPages::ReleaseMemory() {
  // The pictures of the pages let go stay decoded in the engine's memory cache, which a large
  // machine lets grow with every page: it is emptied as the pages go (the disk cache stays).
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(engine_.Context());
  webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr,
                                    nullptr);
}

void BackgroundPages::Finish(Job* job) {
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    if (it->get() != job) continue;
    Loaded loaded = std::move(job->loaded);
    // The control may be inside one of its own callbacks: it goes once the loop is idle.
    // The page is let go, and the view kept for the next one.
    std::shared_ptr<Job> dying(it->release());
    jobs_.erase(it);
    Glib::signal_idle().connect_once(
        [owner = std::weak_ptr<BackgroundPages*>(self_), dying, generation = generation_] {
          std::unique_ptr<View> view = std::move(dying->view);
          dying->quiet.reset();
          if (dying->failedHandler != 0) {
            g_signal_handler_disconnect(view->control->View(), dying->failedHandler);
            dying->failedHandler = 0;
          }
          const auto pages = owner.lock();
          if (!pages || (*pages)->generation_ != generation) return;
          webkit_web_view_load_uri(view->control->View(), "about:blank");
          (*pages)->ReleaseMemory();
          (*pages)->idle_.push_back(std::move(view));
          (*pages)->StartWaiting();
        });
    Done done = std::move(dying->done);
    done(std::move(loaded));
    return;
  }
}

}  // namespace velmora
