// A program run by a script on the headless machine, with its virtual clock:
// no terminal, keys at the script's times, and the screens it asks for
// written as the display showed them then.
#pragma once

#include <optional>
#include <string>

#include "platform/runner/run_program.h"
#include "platform/script/script.h"

namespace platform::script {

// Runs `program` following `script`. When the program ends first, later keys
// and waits are left out and later snaps show its last screen; when the
// script ends first, the program is stopped. Returns the program's exit
// status, or 0 when the script ended first; 2 when a file could not be
// written (told on standard error with `name`).
int run(const Script& script, runner::Program program, const char* name, const dos::RunSettings& settings = {});

// A --script: read from `file` ("-" for standard input; a relative name from
// `start_dir`, the current folder when empty), its paths taken from
// `start_dir`, and checked. A script that cannot be read or has a mistake
// is told on standard error: nothing.
std::optional<Script> load(const std::string& file, std::string start_dir, const char* name);

// load, then run: status 2 when there is nothing to run.
int run_file(const std::string& file, const std::string& start_dir, runner::Program program, const char* name,
             const dos::RunSettings& settings = {});

}  // namespace platform::script
