// Running a program on a real terminal: the entry point of the programs'
// binaries.
#pragma once

#include "platform/runner/run_program.h"

namespace platform {

// Runs `program` on a machine shown in the terminal of standard output, with
// keys from standard input (or from /dev/tty when standard input is a pipe,
// which then feeds line input). Returns the exit status; 2, with a message on
// standard error naming `name`, when standard output is not a terminal. A
// signal that ends the program (Ctrl-C included) ends the process by that
// signal once the terminal is restored.
int run_in_terminal(Program program, const char* name, const RunSettings& settings = {});

}  // namespace platform
