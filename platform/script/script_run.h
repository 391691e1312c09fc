// A program run by a script on the headless machine, with its virtual clock:
// no terminal, keys at the script's times, and the screens it asks for
// written as the display showed them then.
#pragma once

#include <string>

#include "platform/runner/run_program.h"
#include "platform/script/script.h"

namespace platform::script {

// Runs `program` following `script`. When the program ends first, later keys
// and waits are left out and later snaps show its last screen; when the
// script ends first, the program is stopped. Returns the program's exit
// status, or 0 when the script ended first; 2 when a file could not be
// written (told on standard error with `name`).
int run(const Script& script, Program program, const char* name);

// The whole --script command: the script read from `file` ("-" for standard
// input) with paths taken from `start_dir` (empty: the current folder), then
// run. A script that cannot
// be read or has a mistake is told on standard error, and nothing is run:
// status 2.
int run_file(const std::string& file, std::string start_dir, Program program, const char* name);

}  // namespace platform::script
