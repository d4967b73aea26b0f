// The set-up of the hosted tests' program: GTK once, the shared engine and its sandbox folder,
// and the main-loop wait whose watchdog fails the test.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/hosted/WindowTest.h"
#include "tests/support/OwnDataFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowSupport.h"

namespace velmora::testing {

namespace {

struct Shared {
  bool display = false;
  std::unique_ptr<TempFolder> sandbox;
  std::unique_ptr<BrowserEngine> engine;
};

Shared& State() {
  static Shared state;
  return state;
}

// Made before any test and gone after the last one, while GTK still runs: the engine's web
// context must not be torn down at exit.
class HostedEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Shared& state = State();
    state.display = gtk_init_check(nullptr, nullptr);
    if (!state.display) return;
    Gtk::Main::init_gtkmm_internals();
    state.sandbox = std::make_unique<TempFolder>();
    state.engine = std::make_unique<BrowserEngine>(state.sandbox->path(), AssetsFolder());
  }
  void TearDown() override {
    Shared& state = State();
    state.engine.reset();
    state.sandbox.reset();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HostedEnvironment);
const bool kOwnDataFolders = (OwnDataFolder::Install(), true);

}  // namespace

bool DisplayAvailable() {
  return State().display;
}

BrowserEngine& SharedEngine() {
  return *State().engine;
}

const std::filesystem::path& SandboxFolder() {
  return State().sandbox->path();
}

std::filesystem::path AssetsFolder() {
  return VELMORA_TEST_ASSETS;
}

bool RunUntil(const std::function<bool()>& done, std::string_view what) {
  if (Await(done)) return true;
  ADD_FAILURE() << "watchdog: waited " << kWatchdog.count() << " s for " << what;
  return false;
}

bool RunUntilAnswered(const std::function<bool()>& done, std::string_view what) {
  const auto end = std::chrono::steady_clock::now() + kWatchdog;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) {
      ADD_FAILURE() << "watchdog: waited " << kWatchdog.count() << " s for " << what;
      return false;
    }
    Settle(20);
  }
  return true;
}

// Runs a script in the page's own world and returns its result as text.
std::string EvaluateInPage(WebKitWebView* view, const std::string& script) {
  if (checkingInsideATurn) {
    ADD_FAILURE() << "a script in the page asked from RunUntil's condition; use RunUntilAnswered";
    return "(asked inside a turn)";
  }
  // On the heap: when the watchdog gives up, the answer may still come, and then frees it.
  struct Answer {
    bool done = false;
    bool abandoned = false;
    std::string text;
  };
  auto* answer = new Answer;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Answer*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          out->text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          out->text = std::string("error: ") + (error ? error->message : "?");
          g_clear_error(&error);
        }
        out->done = true;
        if (out->abandoned) delete out;
      },
      answer);
  if (!RunUntil([&] { return answer->done; }, "a script in the page")) {
    answer->abandoned = true;
    return "(no answer)";
  }
  std::string text = std::move(answer->text);
  delete answer;
  return text;
}

}  // namespace velmora::testing
