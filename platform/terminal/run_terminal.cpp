/*
 * Runs a program with the terminal on standard output as its screen and returns its status. When
 * standard input is piped, keys come from /dev/tty and the pipe goes to the program. A scoped
 * session gives the terminal back before messages are printed or an ending signal is acted on.
 */
#include "platform/terminal/run_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/runner/end_by_signal.h"
#include "platform/terminal/colour_depth.h"
#include "platform/terminal/terminal_host.h"

namespace platform {

namespace {

// Gives the terminal back however run_in_terminal is left.
class TerminalSession {
 public:
  explicit TerminalSession(terminal::TerminalHost& host) : host_(host) { host_.start(); }
  ~TerminalSession() { host_.finish(); }
  // A copy would call finish() a second time on the same host.
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

 private:
  terminal::TerminalHost& host_;
};

}  // namespace

TerminalRun run_in_terminal(Program program, const char* name, const RunSettings& settings) {
  if (isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: standard output is not a terminal\n", name);
    return {};
  }
  int tty_fd = STDIN_FILENO;
  // Set only when tty_fd was opened here, so it also decides whether to close it.
  std::optional<int> piped_in;
  if (isatty(STDIN_FILENO) == 0) {
    tty_fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty_fd < 0) {
      std::fprintf(stderr, "%s: no terminal to read keys from\n", name);
      return {};
    }
    piped_in = STDIN_FILENO;
  }
  terminal::TerminalHost host(tty_fd, STDOUT_FILENO,
                              terminal::detect_colour_depth(std::getenv("TERM"), std::getenv("COLORTERM")), name);
  Machine machine(host);
  Process process(machine);
  process.settings = settings;
  if (piped_in) process.settings.standard_input = *piped_in;
  int status = 0;
  int ending_signal = 0;
  {
    // This block's end runs finish() before the stderr output below, on a normal return and after
    // DisplayEnded alike.
    TerminalSession session(host);
    try {
      status = run_program(process, program);
      // A signal after the program's last wait (a write of ZELK.APP beyond
      // a file size limit, just before the end) ends the process all the same.
      ending_signal = host.pending_ending_signal();
    } catch (const DisplayEnded& e) {
      ending_signal = e.sig;
    }
  }
  if (piped_in) close(tty_fd);
  for (const std::string& message : process.messages_after_exit) {
    std::fputs(message.c_str(), stderr);
    // "done" gains a newline, "done\n" stays as it is, and an empty message prints a blank line.
    if (message.empty() || message.back() != '\n') std::fputc('\n', stderr);
  }
  if (ending_signal != 0) status = end_by_signal(ending_signal);
  return {.ran = true, .status = status};
}

}  // namespace platform
