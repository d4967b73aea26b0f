/*
 * Loads an address in the browser's own engine with no visible window and keeps it open, so that
 * the page, its served bytes and its pictures' bytes can be read. Open starts Xvfb when neither
 * DISPLAY nor WAYLAND_DISPLAY is set. It then initialises GTK, builds the engine and its control
 * inside an offscreen window, navigates, and pumps the GLib main loop until QuietPage reports.
 * ServedPage and Bytes ask the engine asynchronously and turn each answer into a blocking call
 * through RunUntil. The destructor tears down the control, the window, the engine and then the
 * virtual display, in that order.
 */
#include "tools/LivePage.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sigc++/connection.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "common/ProgramFolder.h"
#include "hosted/BrowserEngine.h"
#include "hosted/QuietPage.h"
#include "hosted/WebKitBrowserControl.h"

namespace velmora {

namespace {

// Starts Xvfb on a free display and points DISPLAY at it; 0 when it cannot be started.
pid_t StartVirtualDisplay(std::string& error) {
  int fds[2];
  // Xvfb's -displayfd writes the display number it picks, followed by a newline, into the given
  // descriptor. The parent reads that number from the other end of this pipe.
  if (pipe(fds) != 0) {
    error = "no pipe for the virtual display";
    return 0;
  }
  const std::string fd = std::to_string(fds[1]);
  const pid_t child = fork();
  if (child == 0) {
    // The child keeps only the write end, which stays open across exec so that Xvfb can write into
    // it.
    close(fds[0]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    // Reached only when exec fails. The write end then closes, and the parent reads end-of-file
    // with no number.
    _exit(127);
  }
  // The parent must drop its own write end; otherwise the read below would never see end-of-file
  // if Xvfb died.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (child > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  if (child <= 0 || number.empty()) {
    // Reaps a started child that gave no display number.
    if (child > 0) waitpid(child, nullptr, 0);
    error = "no display, and no virtual display could be started (is Xvfb installed?)";
    return 0;
  }
  // DISPLAY is set before Open calls gtk_init_check, so GTK connects to the virtual display.
  g_setenv("DISPLAY", (":" + number).c_str(), TRUE);
  std::fprintf(stderr, "velmora-analyze: no display; the engine runs on a virtual display (:%s)\n",
               number.c_str());
  return child;
}

}  // namespace

std::unique_ptr<LivePage> LivePage::Open(const std::string& address,
                                         const std::filesystem::path& workFolder,
                                         std::string& error) {
  std::unique_ptr<LivePage> page(new LivePage());
  // An existing X or Wayland display is used as it is.
  if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY")) {
    page->xvfb_ = StartVirtualDisplay(error);
    if (page->xvfb_ == 0) return nullptr;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    error = "the display cannot be opened";
    return nullptr;
  }
  page->engine_ = std::make_unique<BrowserEngine>(workFolder, ProgramFolder() / "assets");
  page->control_ = std::make_unique<WebKitBrowserControl>(*page->engine_);
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 1024);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(page->control_->View()));
  gtk_widget_show_all(window);
  page->window_ = window;

  std::optional<QuietPage::Outcome> outcome;
  // The watch lives until Open returns, and its callback records the outcome in the local
  // optional.
  QuietPage watch(*page->control_, [&](QuietPage::Outcome done) { outcome = done; });
  page->control_->Navigate(address);
  // The extra second lets QuietPage report its own outcome before RunUntil gives up.
  RunUntil([&] { return outcome.has_value(); }, kMostSeconds + 1);
  if (!outcome || *outcome == QuietPage::Outcome::kNoRead) {
    error =
        "the page at " + address + " gave no read within " + std::to_string(kMostSeconds) + " s";
    return nullptr;
  }
  if (*outcome == QuietPage::Outcome::kStillLoading) {
    std::fprintf(stderr,
                 "velmora-analyze: the page was still loading after %u s; analysed as it was\n",
                 kMostSeconds);
  }
  return page;
}

// Runs pending main-loop work without blocking. When nothing is pending it sleeps 2 ms so the loop
// does not spin. Returns false once `seconds` have passed without `done` becoming true.
bool LivePage::RunUntil(const std::function<bool()>& done, double seconds) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

LivePage::~LivePage() {
  // The control goes before the window that holds its view, and both go before the engine they
  // were built on.
  control_.reset();
  if (window_) gtk_widget_destroy(static_cast<GtkWidget*>(window_));
  engine_.reset();
  if (xvfb_ > 0) {
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
  }
}

PageSnapshot LivePage::Snapshot() const {
  // The read, with every picture the engine has loaded since.
  PageSnapshot page = *control_->Page();
  page.loadedPictures = control_->LoadedPictures();
  return page;
}

std::optional<LivePage::Served> LivePage::ServedPage() {
  WebKitWebResource* main = webkit_web_view_get_main_resource(control_->View());
  if (!main) return std::nullopt;
  struct Answer {
    bool done = false;
    std::optional<Served> served;
  } answer;
  std::string charset;
  if (WebKitURIResponse* response = webkit_web_resource_get_response(main)) {
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
      GHashTable* params = nullptr;
      // The charset parameter of the Content-Type header is kept. It stays "" when the header
      // gives none.
      if (soup_message_headers_get_content_type(headers, &params) && params) {
        const auto* value = static_cast<const char*>(g_hash_table_lookup(params, "charset"));
        if (value) charset = value;
      }
      if (params) g_hash_table_destroy(params);
    }
  }
  webkit_web_resource_get_data(
      main, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Answer*>(data);
        gsize length = 0;
        guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result,
                                                            &length, nullptr);
        // On success the callback stores the bytes with an empty charset, which is filled in after
        // the wait.
        if (bytes) out->served = Served{std::string(reinterpret_cast<char*>(bytes), length), ""};
        g_free(bytes);
        out->done = true;
      },
      &answer);
  RunUntil([&] { return answer.done; }, kMostSeconds);
  if (answer.served) answer.served->charset = charset;
  return answer.served;
}

std::string LivePage::Title() const {
  return control_->LocationName();
}

// Returns nothing when the engine does not hold the bytes for `url`, or when no answer comes
// within kMostSeconds.
std::optional<std::string> LivePage::Bytes(const std::string& url) {
  std::optional<std::string> bytes;
  bool answered = false;
  control_->HeldBytes(url, [&](const BrowserControl::Bytes& held) {
    if (held) {
      gsize length = 0;
      const auto* data = static_cast<const char*>(held->get_data(length));
      bytes.emplace(data, length);
    }
    answered = true;
  });
  RunUntil([&] { return answered; }, kMostSeconds);
  return bytes;
}

}  // namespace velmora
