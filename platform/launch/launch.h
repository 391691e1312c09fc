// Where the programs' binaries start: the command line read, --help or
// --version answered, the folder changed to, then the DOS program run on the
// display the options choose: the terminal, or with --script the headless
// machine.
#pragma once

#include "platform/launch/command_line.h"
#include "platform/runner/run_program.h"

namespace platform::launch {

// Called once the program has ended and the display is given back, in the
// folder the program ran in, with the options it ran with; not when no
// display would take the program and it never ran.
using AfterRun = void (*)(const BinaryInfo& binary, const Options& options);

// The whole life of a binary; returns its exit status: 0 after --help or
// --version, 2 after a mistake on the command line or a folder that cannot be
// entered or no display to run on (one line on standard error, nothing
// started), else the program's.
int launch(const BinaryInfo& binary, runner::Program program, int argc, const char* const* argv,
           AfterRun after_run = nullptr);

}  // namespace platform::launch
