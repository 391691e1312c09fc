/*
 * Refuses, or carries out, one run of a program on the terminal. The checks on output, cursor
 * movement and a source of keys come first, so a refusal is printed before the host touches the
 * screen. Then the host is told what it may show, started, and handed to the runner, whose
 * callback finishes it.
 */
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
#include "platform/terminal/terminal_type.h"
#include "platform/text/shown_name.h"

namespace platform::launch {

TerminalRun run_in_terminal(runner::Program program, const char* name, const dos::RunSettings& settings,
                            bool text_only) {
  if (isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: standard output is not a terminal\n", name);
    // The empty result carries the defaults, ran false and status 2, which launch() turns into
    // exit status 2.
    return {};
  }
  const char* term = std::getenv("TERM");
  if (terminal::cannot_address_cursor(term, terminal::terminfo_folders(std::getenv("TERMINFO"), std::getenv("HOME"),
                                                                       std::getenv("TERMINFO_DIRS")))) {
    std::fprintf(stderr,
                 "%s: the terminal '%s' cannot move its cursor, which a full screen needs; --window and --script "
                 "FILE run without one\n",
                 name, text::shown_name(term).c_str());
    return {};
  }
  int tty_fd = STDIN_FILENO;
  // A copy, because the caller's settings are const and piped input may have to be added.
  dos::RunSettings run_settings = settings;
  if (isatty(STDIN_FILENO) == 0) {
    // With "echo y | program", descriptor 0 stays the pipe for line input and keys come from this
    // new descriptor. O_NOCTTY keeps the open from changing the controlling terminal.
    tty_fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty_fd < 0) {
      std::fprintf(stderr, "%s: no terminal to read keys from\n", name);
      return {};
    }
    // A standard input closed at the start is none at all: not piped answers.
    if (!standard_input_was_closed()) run_settings.standard_input = STDIN_FILENO;
  }
  terminal::TerminalHost host(tty_fd, STDOUT_FILENO, terminal::detect_colour_depth(term, std::getenv("COLORTERM")),
                              name);
  bool multiplexer = terminal::multiplexer_in_between(term, std::getenv("TMUX"), std::getenv("STY"));
  host.allow_pictures(!text_only && !multiplexer);
  host.allow_growing(!multiplexer);
  host.start();
  runner::HostRun run = runner::run_on_host(host, program, run_settings, [&host](const machine::VgaText&) {
    // A signal after the program's last wait (a write of ZELK.APP beyond a
    // file size limit, just before the end) ends the process all the same.
    int late = host.pending_ending_signal();
    host.finish();
    return late;
  });
  // Only a descriptor opened here is closed; standard input belongs to the process.
  if (tty_fd != STDIN_FILENO) close(tty_fd);
  return {.ran = true, .status = run.status};
}

}  // namespace platform::launch
