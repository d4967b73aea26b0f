// velmora-analyze run from a window test: the loopback server answers from the test's main loop
// while the program loads its pages, so the loop runs until the program ends.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace velmora::testing {

struct Outcome {
  int status = -1;  // 0 for success, else the wait status
  std::string out;  // what it printed on standard output
};

// Runs velmora-analyze (VELMORA_ANALYZE) with `args`, serving the loopback pages from this loop
// meanwhile; kills it after `mostSeconds`.
inline Outcome AnalyzeLive(std::vector<std::string> args, gint64 mostSeconds) {
  args.insert(args.begin(), VELMORA_ANALYZE);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  int outFd = -1;
  GError* error = nullptr;
  Outcome run;
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid, nullptr, &outFd, nullptr, &error)) {
    ADD_FAILURE() << (error ? error->message : "no spawn");
    g_clear_error(&error);
    return run;
  }
  GIOChannel* channel = g_io_channel_unix_new(outFd);
  g_io_channel_set_close_on_unref(channel, TRUE);
  g_io_channel_set_encoding(channel, nullptr, nullptr);
  g_io_channel_set_flags(channel, G_IO_FLAG_NONBLOCK, nullptr);
  int wait = -1;
  g_child_watch_add(
      pid, [](GPid, gint status, gpointer data) { *static_cast<int*>(data) = status; }, &wait);
  auto drain = [&] {
    gchar chunk[4096];
    gsize read = 0;
    while (g_io_channel_read_chars(channel, chunk, sizeof chunk, &read, nullptr) ==
               G_IO_STATUS_NORMAL &&
           read > 0) {
      run.out.append(chunk, read);
    }
  };
  const gint64 end = g_get_monotonic_time() + mostSeconds * G_USEC_PER_SEC;
  while (wait == -1 && g_get_monotonic_time() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
    drain();
  }
  EXPECT_NE(wait, -1) << "velmora-analyze still running after " << mostSeconds << " s";
  if (wait == -1) kill(pid, SIGKILL);
  drain();
  g_io_channel_unref(channel);
  run.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : wait;
  return run;
}

}  // namespace velmora::testing
