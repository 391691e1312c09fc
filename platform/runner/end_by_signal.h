// Ending the process as a signal would have ended it, so that the shell (or
// whatever started it) sees that signal as the way it ended.
#pragma once

namespace platform::runner {

// Raises `sig` with its default action, unblocked. Returns 128 + `sig`, the
// shell's status for it, should the process still be running (on a web page,
// at once: a page has no process to end).
int end_by_signal(int sig);

}  // namespace platform::runner
