// Running a program on a real terminal: the entry point of the programs'
// binaries.
#pragma once

#include "platform/runner/run_program.h"

namespace platform::launch {

struct TerminalRun {
  // False when there was no terminal to run on: standard output is not one,
  // keys have nowhere to come from, or it cannot move its cursor. The one line that says so has gone to
  // standard error naming the binary, the status is 2, and nothing was run.
  bool ran = false;
  int status = 2;
};

// Runs `program` on a machine shown in the terminal of standard output, with
// keys from standard input (or from /dev/tty when standard input is a pipe,
// which then feeds line input), and returns its exit status. A signal that
// ends the program (Ctrl-C included) ends the process by that signal once
// the terminal is restored and the run's messages are said. The screen is
// the VGA's picture where the terminal shows pictures, unless `text_only`.
TerminalRun run_in_terminal(runner::Program program, const char* name, const dos::RunSettings& settings = {},
                            bool text_only = false);

}  // namespace platform::launch
