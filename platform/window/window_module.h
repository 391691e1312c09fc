// What a program's binary and the window module share. The module (SDL2 and
// the window display) is loaded only when a window is asked for, so the
// binaries start, and use the terminal, where SDL2 is not installed.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/host.h"

namespace platform::window {

struct WindowOptions {
  std::string title;           // names the program
  bool four_by_three = false;  // the VGA monitor's shape rather than square pixels
};

// The module's entry point, by this name: a window shown and its display,
// or null with `error` saying why not (no display, the window refused).
inline constexpr const char* kOpenWindowSymbol = "zelk_open_window";
using OpenWindow = machine::Host* (*)(const WindowOptions& options, std::string& error);

}  // namespace platform::window
