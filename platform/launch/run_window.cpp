#include "platform/launch/run_window.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runner/run_on_host.h"
#include "platform/window/window_module.h"

namespace platform::launch {

namespace {

// Where the module is looked for: beside the binary's own folder, as the
// build tree and a relocated install have it, then where it was installed.
std::vector<std::string> module_paths() {
  std::vector<std::string> paths;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    paths.push_back(dir + "../lib/zelk/zelk_window.so");
#ifdef ZELK_WINDOW_MODULE_FROM_BIN
    paths.push_back(dir + ZELK_WINDOW_MODULE_FROM_BIN);
#endif
  }
#ifdef ZELK_WINDOW_MODULE_PATH
  paths.emplace_back(ZELK_WINDOW_MODULE_PATH);
#endif
  return paths;
}

// The module's handle, kept open for the rest of the process: code of it may
// still be on the stack of an exception being handled.
void* load_module(std::string& error) {
  std::vector<std::string> paths = module_paths();
  for (const std::string& path : paths) {
    if (access(path.c_str(), F_OK) != 0) continue;
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* why = dlerror();
    error = why != nullptr ? why : "the window module does not load";
    return nullptr;
  }
  // Where the programs come as packages, the window is a package of its own.
  error = "the window display is not installed (zelk_window.so; the package zelk-window holds it)";
  return nullptr;
}

// Answers come from standard input when it is a pipe or a file; a terminal,
// or the /dev/null a desktop starts programs with, leaves them to the keys.
std::optional<int> piped_standard_input() {
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) != 0) return std::nullopt;
  if (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode)) return STDIN_FILENO;
  return std::nullopt;
}

}  // namespace

bool desktop_present() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return true;
  }
  return false;
}

WindowRun run_in_window(runner::Program program, const char* name, bool four_by_three,
                        const dos::RunSettings& settings) {
  WindowRun run;
  auto fail = [&](const std::string& why) {
    run.error = std::string(name) + ": cannot open a window: " + why;
    run.status = 2;
    return run;
  };
  if (!desktop_present()) return fail("no desktop (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  std::string error;
  void* module = load_module(error);
  if (module == nullptr) return fail(error);
  auto open = reinterpret_cast<window::OpenWindow>(dlsym(module, window::kOpenWindowSymbol));
  if (open == nullptr) return fail("the window module has no entry point");
  std::unique_ptr<machine::Host> host(open(window::WindowOptions{name, four_by_three}, error));
  if (!host) return fail(error);

  dos::RunSettings run_settings = settings;
  if (std::optional<int> fd = piped_standard_input()) run_settings.standard_input = *fd;
  // The window goes before anything is said.
  run.status = runner::run_on_host(*host, program, run_settings, [&host](const machine::VgaText&) {
                 host.reset();
                 return 0;
               }).status;
  return run;
}

}  // namespace platform::launch
