// Running a program on a web page: the entry point of the programs' browser
// builds.
#pragma once

#include "platform/runner/run_program.h"
#include "platform/web/worker/screen_text.h"

namespace platform::launch {

// Runs `program` in `directory` (made if missing) on a machine shown on the
// page's canvas, with keys from the canvas while it has focus, set up by
// `settings` (a program that reads a pack takes one the page hands it). When
// the run ends the page hears of it with the exit status. `guide` says where
// the program's screens hold what a screen reader is told. Returns the status.
int run_in_browser(runner::Program program, const char* directory, const web::ScreenGuide& guide,
                   const dos::RunSettings& settings = {});

}  // namespace platform::launch
