// Running a program on a display: the one runner every display's own code
// calls once it has set its host up (the terminal, the window, the web page,
// the headless machine of a script). What differs between displays is only
// how the host is made and given back.
#pragma once

#include <functional>
#include <string>

#include "platform/dos/process.h"
#include "platform/machine/host.h"
#include "platform/runner/run_program.h"

namespace platform::runner {

// Gives the display back once the program is over, however it ended, before
// anything is said: the last screen shown, the terminal restored, the window
// closed. The host is not used after it. Returns a signal that came after the
// program's last wait and ends the process all the same, or 0.
using GiveBack = std::function<int(const machine::VgaText& last_screen)>;

// How a run on a display ended, when the process is still there to tell.
struct HostRun {
  // The program's exit status; 0 when the display stopped the run without a
  // signal (a script that ran out); 128 + the signal that ended the run
  // where no process can be ended by it (a web page).
  int status = 0;
  // What the run left to say after its end, each line with its line end, as
  // it went to standard error.
  std::string messages;
};

// Runs `program` as a fresh process with `settings` on a fresh machine shown
// on `host`; then gives the display back, says on standard error what the run
// left to say after its end, and, when a signal ended the run (DisplayEnded
// from a wait, or a late one from `give_back`), ends the process by it.
HostRun run_on_host(machine::Host& host, Program program, const dos::RunSettings& settings,
                    const GiveBack& give_back = {});

}  // namespace platform::runner
