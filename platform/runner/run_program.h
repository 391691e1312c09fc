// Running a program on a machine: the console calls of platform/console.h
// act on the machine that is running.
#pragma once

#include "platform/machine/machine.h"

namespace platform {

using Program = int (*)();

// Thrown by dos::exit and caught by run_program, so that the program's stack
// unwinds and the display is restored on the way out.
struct ProgramExit {
  int status;
};

// Thrown by the headless machine when its script has run out (no key left
// while the program waits for one, or the stop time reached).
struct ScriptEnded {};

// The machine the console calls act on. Only valid inside run_program.
Machine& current_machine();

// Runs `program` on `m`: the conio state starts as DOS left it (the whole
// screen as the window; the attribute of the cell under the cursor, blink bit
// cleared). Returns the exit status, from exit or from the return of the
// program's main, in its low 8 bits. ScriptEnded passes through.
int run_program(Machine& m, Program program);

}  // namespace platform
