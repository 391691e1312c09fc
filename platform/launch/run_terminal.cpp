#include "platform/launch/run_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/launch/standard_streams.h"
#include "platform/runner/run_on_host.h"
#include "platform/terminal/colour_depth.h"
#include "platform/terminal/terminal_host.h"

namespace platform {

TerminalRun run_in_terminal(Program program, const char* name, const RunSettings& settings) {
  if (isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: standard output is not a terminal\n", name);
    return {};
  }
  int tty_fd = STDIN_FILENO;
  RunSettings run_settings = settings;
  if (isatty(STDIN_FILENO) == 0) {
    tty_fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty_fd < 0) {
      std::fprintf(stderr, "%s: no terminal to read keys from\n", name);
      return {};
    }
    // A standard input closed at the start is none at all: not piped answers.
    if (!standard_input_was_closed()) run_settings.standard_input = STDIN_FILENO;
  }
  terminal::TerminalHost host(tty_fd, STDOUT_FILENO,
                              terminal::detect_colour_depth(std::getenv("TERM"), std::getenv("COLORTERM")), name);
  host.start();
  HostRun run = run_on_host(host, program, run_settings, [&host](const VgaText&) {
    // A signal after the program's last wait (a write of ZELK.APP beyond a
    // file size limit, just before the end) ends the process all the same.
    int late = host.pending_ending_signal();
    host.finish();
    return late;
  });
  if (tty_fd != STDIN_FILENO) close(tty_fd);
  return {.ran = true, .status = run.status};
}

}  // namespace platform
