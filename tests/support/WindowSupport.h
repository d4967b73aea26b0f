// What the window tests and benchmarks do to windows on the (virtual) display: click and press
// keys as GDK delivers them from the X server, turn the main loop until something holds or for a
// while, and look whether a window wears the skin. Without GoogleTest, so benchmarks use it too.
#pragma once

#include <gdkmm/pixbuf.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "hosted/SkinControl.h"
#include "tests/support/Pictures.h"

namespace velmora::testing {

// How long a wait lasts before it gives up: a lost web process means the awaited event never
// comes.
inline constexpr std::chrono::seconds kWatchdog{30};

// Clicks `button` with `modifiers` at (x, y) of the widget's own area.
inline void ClickAt(Gtk::Widget& widget, double x, double y, guint button = GDK_BUTTON_PRIMARY,
                    guint modifiers = 0) {
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  // A widget with a window of its own takes points of its own; else of its parent's window.
  const auto allocation = widget.get_allocation();
  const int left = widget.get_has_window() ? 0 : allocation.get_x();
  const int top = widget.get_has_window() ? 0 : allocation.get_y();
  const guint held = GDK_BUTTON1_MASK << (button - 1);  // the button, held until its release
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    event->button.send_event = FALSE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = left + x;
    event->button.y = top + y;
    event->button.button = button;
    event->button.state = modifiers | (type == GDK_BUTTON_RELEASE ? held : 0);
    gdk_event_set_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// Presses and releases `keyval` with `modifiers` in the window; it goes to the focused widget.
inline void PressKey(Gtk::Window& window, guint keyval, guint modifiers) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval,
                                    &keys, &count);
  GdkDevice* keyboard =
      gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.send_event = FALSE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = modifiers;
    event->key.keyval = keyval;
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
    event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
    gdk_event_set_device(event, keyboard);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

// Runs the main loop (a new GMainLoop) until `done()` holds, looked at after every event, or
// `limit` has passed; says whether it held.
// True while Await checks its condition inside a turn of the main loop, where no other loop can
// run: a condition that waits itself would never be answered.
inline thread_local bool checkingInsideATurn = false;

inline bool Await(const std::function<bool()>& done, std::chrono::milliseconds limit = kWatchdog) {
  if (done()) return true;
  // A source that is ready as soon as the condition holds: its prepare step runs on every turn.
  struct Condition {
    GSource source;
    const std::function<bool()>* holds;
    GMainLoop* running;
    bool met;
    static gboolean Prepare(GSource* self, gint* timeout) {
      *timeout = -1;
      checkingInsideATurn = true;
      const bool holds = (*reinterpret_cast<Condition*>(self)->holds)();
      checkingInsideATurn = false;
      return holds;
    }
    static gboolean Dispatch(GSource* self, GSourceFunc, gpointer) {
      reinterpret_cast<Condition*>(self)->met = true;
      g_main_loop_quit(reinterpret_cast<Condition*>(self)->running);
      return G_SOURCE_CONTINUE;
    }
  };
  static GSourceFuncs funcs{
      Condition::Prepare, nullptr, Condition::Dispatch, nullptr, nullptr, nullptr};
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GSource* condition = g_source_new(&funcs, sizeof(Condition));
  reinterpret_cast<Condition*>(condition)->holds = &done;
  reinterpret_cast<Condition*>(condition)->running = loop;
  reinterpret_cast<Condition*>(condition)->met = false;
  g_source_attach(condition, nullptr);
  const guint watchdog = g_timeout_add(
      static_cast<guint>(limit.count()),
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_CONTINUE;
      },
      loop);
  g_main_loop_run(loop);
  g_source_remove(watchdog);
  const bool met = reinterpret_cast<Condition*>(condition)->met;
  g_source_destroy(condition);
  g_source_unref(condition);
  g_main_loop_unref(loop);
  return met;
}

// Runs the main loop for `milliseconds`, then handles what is still pending, so that what was
// going to happen has happened.
inline void Settle(unsigned milliseconds = 300) {
  bool over = false;
  const guint timer = g_timeout_add(
      milliseconds,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &over);
  if (!Await([&over] { return over; }, std::chrono::milliseconds(milliseconds) + kWatchdog)) {
    g_source_remove(timer);
  }
  for (int i = 0; i < 1000 && g_main_context_pending(nullptr); ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

// Runs the main loop until the window is mapped, then a moment more for it to be drawn.
inline void Draw(Gtk::Window& window) {
  Await([&window] { return window.get_mapped(); });
  Settle(200);
}

// Saves what the screen shows of the window (an open menu or a window over it included) as a
// PNG in the temporary folder and names it on the output; null when nothing could be taken.
inline Glib::RefPtr<Gdk::Pixbuf> PhotographScreen(Gtk::Window& window, const std::string& name) {
  int x = 0;
  int y = 0;
  window.get_window()->get_origin(x, y);
  const auto pixbuf = Gdk::Pixbuf::create(Gdk::Window::get_default_root_window(), x, y,
                                          window.get_width(), window.get_height());
  if (!pixbuf) return pixbuf;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  pixbuf->save(file.string(), "png");
  std::cout << "screenshot: " << file.string() << "\n";
  return pixbuf;
}

// Whether the window wears a skin.
inline bool IsSkinned(Gtk::Window& window) {
  return window.get_style_context()->has_class(SkinControl::kSkinnedClass);
}

}  // namespace velmora::testing
