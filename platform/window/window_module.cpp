// The window module's entry point, loaded by the binaries when a window is
// asked for (platform/launch/run_window.cpp).
#include "platform/window/window_module.h"

#include "platform/window/window_host.h"

extern "C" platform::machine::Host* zelk_open_window(const platform::window::WindowOptions& options,
                                                     std::string& error) {
  try {
    return new platform::window::WindowHost(options);
  } catch (const platform::window::WindowError& e) {
    error = e.message.empty() ? "the window was refused" : e.message;
    return nullptr;
  }
}

// The binaries look it up by the name the module header gives.
static_assert(sizeof(platform::window::OpenWindow) == sizeof(&zelk_open_window));
