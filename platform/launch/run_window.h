// Running a program in a window on the desktop: the window module loaded
// (so that a binary starts where SDL2 is missing), the program run on it.
#pragma once

#include <string>

#include "platform/runner/run_program.h"

namespace platform::launch {

struct WindowRun {
  // Set when the window could not be had: the one line that says why (no
  // desktop, no module or SDL2, a window refused); nothing was run.
  std::string error;
  int status = 0;
};

// Runs `program` in a window titled `name`; `four_by_three` for a VGA
// monitor's shape. Closing the window ends the run as a hang-up ends it in
// the terminal: the process ends by SIGHUP once the window is gone; Ctrl-C by
// SIGINT. Messages the run left for after its end go to standard error.
WindowRun run_in_window(runner::Program program, const char* name, bool four_by_three,
                        const dos::RunSettings& settings = {});

// Whether a desktop is there to open a window on.
bool desktop_present();

}  // namespace platform::launch
