// How fast the Source Code pane shows a view of a large page, in the real engine, in a window on a
// (virtual) display. The pane is made as the program makes it (related to a browsing pane, page
// scripts off). For each view of a 10 MB page, and for a page of one 5 MB line, it measures from
// asking the pane to load the view's file:
//   shown   the first moment the window's pixels in the pane hold the first screen of lines: at
//           least 90% of the pixel rows with text that the screen holds once the load is over;
//   ready   shown, and a scroll asked at that moment (half a screen down, through the web
//           process) seen on the screen: the user can read and scroll;
//   loaded  the engine's end of the load;
//   ui      the longest stall of the window's main loop (a 5 ms timer's longest gap) from asking
//           until ready and loaded;
//   web     the longest answer of the web process to a probe sent every 50 ms over the same time
//           (the pane's own page is busy that long; a scroll waits as long).
// The default view is measured as the pane shows it: for a large page, "source.htm" in blocks
// (its generation time counts "source.htm" and the blocks). The same views of a 100 KB page are
// measured in the same run, as the baseline of the ratios.
// Goals: ready within 1 s for every view of the 10 MB page (with the view's generation, timed
// here too); the 5 MB line with Wrap off keeps the window's main loop stalls under 200 ms.
// "bench/run-bench.sh display" runs it on a virtual display; extra arguments are HTML files to
// measure as well.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalyzePage.h"
#include "analysis/SourceView.h"
#include "analysis/SourceViews.h"
#include "bench/PageGenerator.h"
#include "hosted/BrowserEngine.h"
#include "hosted/WebKitBrowserControl.h"
#include "tests/support/WindowSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kReadyGoalMs = 1000;
constexpr double kStallGoalMs = 200;
constexpr int kPaneWidth = 1000;
constexpr int kPaneHeight = 700;
constexpr int kTimeoutSeconds = 40;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The pixel rows of the pane that hold text (a pixel darker than the page's light background),
// as the window shows them now.
struct Screen {
  std::vector<bool> inkedRows;
  std::string pixels;
  int InkedRowCount() const {
    return static_cast<int>(std::count(inkedRows.begin(), inkedRows.end(), true));
  }
};

Screen Grab(GtkWidget* pane) {
  Screen screen;
  GdkWindow* window = gtk_widget_get_window(pane);
  if (!window) return screen;
  GtkAllocation area;
  gtk_widget_get_allocation(pane, &area);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, area.x, area.y, area.width, area.height);
  if (!pixbuf) return screen;
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  screen.inkedRows.assign(static_cast<std::size_t>(height), false);
  screen.pixels.assign(reinterpret_cast<const char*>(data),
                       static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                           static_cast<std::size_t>(width * channels));
  for (int y = 0; y < height; ++y) {
    const guchar* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guchar* p = row + x * channels;
      if (p[0] + p[1] + p[2] < 3 * 160) {
        screen.inkedRows[static_cast<std::size_t>(y)] = true;
        break;
      }
    }
  }
  g_object_unref(pixbuf);
  return screen;
}

struct Figures {
  double shown = -1, ready = -1, loaded = -1, ui = 0, web = 0;
  bool timedOut = false;
};

class Bench {
 public:
  explicit Bench(const std::filesystem::path& folder)
      : engine_(folder, folder),
        page_(std::make_unique<velmora::WebKitBrowserControl>(engine_)),
        source_(std::make_unique<velmora::WebKitBrowserControl>(engine_, page_.get(),
                                                                velmora::PageScripts::kOff)) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    pane_ = GTK_WIDGET(source_->View());
    gtk_widget_set_size_request(pane_, kPaneWidth, kPaneHeight);
    gtk_container_add(GTK_CONTAINER(window_), pane_);
    gtk_widget_show_all(window_);
    g_signal_connect(source_->View(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_FINISHED)
                         static_cast<Bench*>(self)->finished_ = true;
                     }),
                     this);
    Load("about:blank");
  }
  ~Bench() {
    source_.reset();
    page_.reset();
    gtk_widget_destroy(window_);
  }

  // Loads the file and measures; the pane is emptied first.
  Figures Measure(const std::filesystem::path& file) {
    Load("about:blank");
    Figures figures;
    // The screen once loaded, for the threshold: measured by a first load of the same file.
    Load("file://" + file.string());
    velmora::testing::Settle(1500);  // the engine paints what it has loaded
    const int finalRows = Grab(pane_).InkedRowCount();
    Load("about:blank");
    velmora::testing::Settle(1500);

    finished_ = false;
    Clock::time_point lastTick = Clock::now();
    double longestGap = 0;
    struct Ticker {
      Clock::time_point* last;
      double* longest;
    } ticker{&lastTick, &longestGap};
    const guint tick = g_timeout_add(
        5,
        +[](gpointer data) -> gboolean {
          auto* t = static_cast<Ticker*>(data);
          const Clock::time_point now = Clock::now();
          *t->longest = std::max(*t->longest,
                                 std::chrono::duration<double, std::milli>(now - *t->last).count());
          *t->last = now;
          return G_SOURCE_CONTINUE;
        },
        &ticker);

    const Clock::time_point start = Clock::now();
    webkit_web_view_load_uri(source_->View(), ("file://" + file.string()).c_str());
    lastTick = Clock::now();
    Clock::time_point nextGrab = start;
    Clock::time_point nextProbe = start;
    bool probing = false;
    Clock::time_point probeSent;
    double longestProbe = 0;
    std::string beforeScroll;
    bool scrollAsked = false;
    while (figures.ready < 0 || !finished_ || probing) {
      if (MsSince(start) > kTimeoutSeconds * 1000.0) {
        figures.timedOut = true;
        break;
      }
      g_main_context_iteration(nullptr, FALSE);
      const Clock::time_point now = Clock::now();
      if (finished_ && figures.loaded < 0) figures.loaded = MsSince(start);
      if (!probing && now >= nextProbe && (figures.ready < 0 || !finished_)) {
        probing = true;
        probeSent = now;
        webkit_web_view_evaluate_javascript(
            source_->View(), "0", -1, "velmora-bench", nullptr, nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer data) {
              g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(
                  WEBKIT_WEB_VIEW(view), result, nullptr);
              *static_cast<bool*>(data) = false;
            },
            &probing);
        nextProbe = now + std::chrono::milliseconds(50);
      }
      if (probing) longestProbe = std::max(longestProbe, MsSince(probeSent));
      if (figures.ready < 0 && now >= nextGrab) {
        nextGrab = now + std::chrono::milliseconds(20);
        const Screen screen = Grab(pane_);
        if (figures.shown < 0 && screen.InkedRowCount() >= finalRows * 9 / 10 &&
            screen.InkedRowCount() > 0) {
          figures.shown = MsSince(start);
          beforeScroll = screen.pixels;
          scrollAsked = true;
          webkit_web_view_evaluate_javascript(
              source_->View(), "window.scrollBy(innerWidth / 2, innerHeight / 2); 0", -1,
              "velmora-bench", nullptr, nullptr, nullptr, nullptr);
        } else if (scrollAsked && screen.pixels != beforeScroll) {
          figures.ready = MsSince(start);
        }
      }
      if (figures.ready >= 0 && finished_ && !probing) break;
      if (!g_main_context_pending(nullptr)) g_usleep(1000);
    }
    g_source_remove(tick);
    figures.ui = longestGap;
    figures.web = longestProbe;
    return figures;
  }

 private:
  void Load(const std::string& uri) {
    finished_ = false;
    webkit_web_view_load_uri(source_->View(), uri.c_str());
    velmora::testing::Await([this] { return finished_; }, std::chrono::seconds(kTimeoutSeconds));
  }

  velmora::BrowserEngine engine_;
  std::unique_ptr<velmora::WebKitBrowserControl> page_;
  std::unique_ptr<velmora::WebKitBrowserControl> source_;
  GtkWidget* window_ = nullptr;
  GtkWidget* pane_ = nullptr;
  bool finished_ = false;
};

struct ViewCase {
  const char* name;
  bool served;  // the view of the whole document; else of the body
  bool sourceHtm;
  velmora::SourceViewOptions options;
};

constexpr ViewCase kViews[] = {
    {"source view (default)", false, true, {}},
    {"shown, numbers+colours", false, false, {true, true, true}},
    {"served, colours, wrap off", true, false, {false, false, true}},
    {"served, all on", true, false, {true, true, true}},
};

struct Row {
  std::string label;
  std::size_t bytes = 0;
  double generate = 0;
  Figures figures;
  Figures baseline;
  bool hasBaseline = false;
};

// Writes the view of `text` into `file`; returns the milliseconds the view took to generate.
double WriteView(const ViewCase& view, const std::string& text, const std::filesystem::path& file,
                 std::size_t& bytes) {
  const velmora::ListPairs lists;
  const std::vector<velmora::CensusImage> census;
  const Clock::time_point start = Clock::now();
  std::string page;
  if (view.sourceHtm && velmora::IsLargeSource(text)) {
    // What the pane shows in place of source.htm (written as well, but not shown).
    velmora::StringSink out;
    velmora::WriteSourceView(text, lists, census, out);
    velmora::WriteSourceViewInBlocks(text, lists, census, out);
    page = out.Take().substr(velmora::BuildSourceView(text, lists, census).size());
  } else if (view.sourceHtm) {
    page = velmora::BuildSourceView(text, lists, census);
  } else {
    page = velmora::BuildSourceViewPage(text, lists, census, view.options);
  }
  const double ms = MsSince(start);
  std::ofstream(file, std::ios::binary) << page << "\r\n";
  bytes = page.size() + 2;
  return ms;
}

void Print(const Row& row) {
  const Figures& f = row.figures;
  std::printf(
      "%-40s %6.1f MB  gen %4.0f  shown %6.0f  ready %6.0f  loaded %6.0f  ui %5.0f  web %6.0f",
      row.label.c_str(), static_cast<double>(row.bytes) / 1e6, row.generate, f.shown, f.ready,
      f.loaded, f.ui, f.web);
  if (row.hasBaseline && row.baseline.ready > 0) {
    std::printf("  (x%.1f of 100 KB: ready %.0f, ui %.0f)", f.ready / row.baseline.ready,
                row.baseline.ready, row.baseline.ui);
  }
  if (f.timedOut) std::printf("  TIMED OUT");
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  char pattern[] = "/tmp/velmora-display-XXXXXX";
  if (!g_mkdtemp(pattern)) {
    std::fprintf(stderr, "velmora_display_bench: cannot create a folder in /tmp\n");
    return 1;
  }
  const std::filesystem::path folder = pattern;

  velmora::bench::PageShape big;
  big.targetBytes = 10'000'000;
  big.imageCount = 10'000;
  big.distinctNames = 2'500;
  velmora::bench::PageShape small = big;
  small.targetBytes = 100'000;
  small.imageCount = 100;
  small.distinctNames = 25;
  const std::string bigBody = velmora::bench::GeneratePage(big);
  const std::string bigServed = velmora::bench::GenerateServedDocument(big);
  const std::string smallBody = velmora::bench::GeneratePage(small);
  const std::string smallServed = velmora::bench::GenerateServedDocument(small);
  // A minified page: the 10 MB page's first 5 MB on one line.
  std::string oneLine = bigBody.substr(0, 5'000'000);
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');

  // "--files a.htm b.htm": those files alone. "--write FOLDER": writes the views there, no more.
  const bool filesOnly = argc > 1 && std::string(argv[1]) == "--files";
  if (argc > 2 && std::string(argv[1]) == "--write") {
    const std::filesystem::path into = argv[2];
    std::size_t bytes = 0;
    int n = 0;
    for (const ViewCase& view : kViews) {
      WriteView(view, view.served ? bigServed : bigBody,
                into / ("view" + std::to_string(n++) + ".htm"), bytes);
    }
    const velmora::SourceViewOptions off{false, false, false};
    WriteView({"", false, false, off}, oneLine, into / "line.htm", bytes);
    WriteView({"", false, true, {}}, oneLine, into / "line-source.htm", bytes);
    std::ofstream(into / "body.txt", std::ios::binary) << bigBody;
    std::ofstream(into / "line.txt", std::ios::binary) << oneLine;
    return 0;
  }
  Bench bench(folder);
  std::vector<Row> rows;
  bool met = true;
  int index = 0;
  for (const ViewCase& view : kViews) {
    if (filesOnly) break;
    Row row;
    row.label = std::string("10 MB page: ") + view.name;
    std::size_t smallBytes = 0;
    const std::filesystem::path smallFile = folder / ("small" + std::to_string(index) + ".htm");
    WriteView(view, view.served ? smallServed : smallBody, smallFile, smallBytes);
    row.baseline = bench.Measure(smallFile);
    row.hasBaseline = true;
    const std::filesystem::path file = folder / ("view" + std::to_string(index++) + ".htm");
    row.generate = WriteView(view, view.served ? bigServed : bigBody, file, row.bytes);
    row.figures = bench.Measure(file);
    Print(row);
    met = met && !row.figures.timedOut && row.figures.ready >= 0 &&
          row.generate + row.figures.ready <= kReadyGoalMs;
    rows.push_back(row);
  }
  const ViewCase lineViews[] = {
      {"wrap off", false, false, {false, false, false}},
      {"wrap off, numbers+colours", false, false, {false, true, true}},
      {"source view (always wraps)", false, true, {}},
  };
  for (const ViewCase& view : lineViews) {
    if (filesOnly) break;
    Row row;
    row.label = std::string("5 MB line: ") + view.name;
    const std::filesystem::path file = folder / ("line" + std::to_string(index++) + ".htm");
    row.generate = WriteView(view, oneLine, file, row.bytes);
    row.figures = bench.Measure(file);
    Print(row);
    if (!view.sourceHtm) met = met && !row.figures.timedOut && row.figures.ui <= kStallGoalMs;
    rows.push_back(row);
  }
  for (int i = filesOnly ? 2 : 1; i < argc; ++i) {
    Row row;
    row.label = std::filesystem::path(argv[i]).filename().string();
    row.bytes = std::filesystem::file_size(argv[i]);
    row.figures = bench.Measure(std::filesystem::absolute(argv[i]));
    Print(row);
  }
  std::printf(
      "\nGoals: gen + ready <= %.0f ms for each view of the 10 MB page; ui <= %.0f ms for the 5 MB "
      "line with Wrap off: %s\n",
      kReadyGoalMs, kStallGoalMs, met ? "met" : "NOT met");
  // VELMORA_DISPLAY_KEEP=1 keeps the views written, to look at them.
  if (g_getenv("VELMORA_DISPLAY_KEEP")) {
    std::printf("The views are in %s\n", folder.c_str());
  } else {
    std::filesystem::remove_all(folder);
  }
  return met ? 0 : 2;
}
