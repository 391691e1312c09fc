// Running a program: the console calls of platform/libc/console.h act on the
// process that is running.
#pragma once

#include "platform/dos/process.h"

namespace platform::runner {

using Program = int (*)();

// Runs `program` as the process `p`, made fresh for the run by the caller, who
// reads what the run left there afterwards (the messages, the files), however
// it ended. Returns the exit status, from exit or from the return of the
// program's main, in its low 8 bits. The files it left open are closed. Any
// other exception (a display's signal, the headless script's end) passes
// through.
int run_program(dos::Process& p, Program program);

}  // namespace platform::runner
