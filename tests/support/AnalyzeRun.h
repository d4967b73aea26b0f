// Runs velmora-analyze as a user would: arguments, standard input, its own data folder; what it
// printed and its exit status come back.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace velmora::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `setup` runs in the child before velmora-analyze starts. The run's data folder (the list of
// saved pictures) is `dataHome`, or a new one of its own.
inline CliRun Analyze(const std::vector<std::string>& args, const std::string& input = "",
                      GSpawnChildSetupFunc setup = nullptr, std::filesystem::path dataHome = {}) {
  TempFolder ownData;
  if (dataHome.empty()) dataHome = ownData.path();
  gchar** environment = g_environ_setenv(g_get_environ(), "XDG_DATA_HOME", dataHome.c_str(), TRUE);
  std::vector<char*> argv;
  std::string program = VELMORA_ANALYZE;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  TempFolder stdinDir;
  WriteFile(stdinDir / "stdin", input);
  // The shell-free way to give the child a standard input: open it here and let it inherit.
  FILE* in = std::fopen((stdinDir / "stdin").c_str(), "rb");
  const int savedStdin = dup(0);
  dup2(fileno(in), 0);

  CliRun run;
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint waitStatus = 0;
  GError* error = nullptr;
  const gboolean ok = g_spawn_sync(nullptr, argv.data(), environment, G_SPAWN_CHILD_INHERITS_STDIN,
                                   setup, nullptr, &out, &err, &waitStatus, &error);
  g_strfreev(environment);
  dup2(savedStdin, 0);
  close(savedStdin);
  std::fclose(in);
  if (!ok) {
    ADD_FAILURE() << "cannot start velmora-analyze: " << error->message;
    g_error_free(error);
    return run;
  }
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  run.out = out;
  run.err = err;
  g_free(out);
  g_free(err);
  return run;
}

}  // namespace velmora::testing
