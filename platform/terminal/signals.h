// The signals a terminal program answers. Handlers do almost nothing: each
// writes the signal's number to a self-pipe that the host's wait watches,
// and a crash handler writes one fixed restore string, gives the terminal
// its saved modes back and lets the crash take its course.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/terminal/sequences.h"

namespace platform::terminal {

// The bytes that give a terminal back to the shell: colours reset, ASCII in
// place of a line drawing set a frame cut short may have left in, cursor
// shown in its default shape, and the cursor on the line below the screen.
inline constexpr std::string_view kRestoreSequence = seq::kRestore;

// Catches, while it lives, every catchable signal whose default action ends
// the process (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGXFSZ, the
// real-time signals ...) and SIGTSTP, unless the process was started with
// them ignored, and SIGWINCH and SIGCONT; restores the previous handlers
// when it goes.
class SignalPipe {
 public:
  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The end to poll for reading.
  int fd() const { return read_fd_; }
  // The signals that arrived since the last call, in order.
  std::vector<int> take();

  // False when the process was started with SIGTSTP ignored: a shell
  // without job control, where stopping would leave it stuck.
  bool stop_allowed() const { return stop_allowed_; }

  // Stops catching SIGTSTP for a moment, so that raising it stops the process.
  static void default_stop_handler();
  static void catch_stop_handler();

 private:
  int read_fd_ = -1;
  bool stop_allowed_ = true;
};

// While armed, a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS,
// SIGTRAP) first writes the closer last set (what closes a string the
// output was cut off in), the size request last set (when the terminal
// still has the size it names) and kRestoreSequence to `out_fd`, waiting a
// little for a slow terminal to take them, and sets `saved` on `tty_fd`.
void arm_crash_restore(int out_fd, int tty_fd, const termios& saved);
void disarm_crash_restore();
// The bytes a crash writes first, now (at most kMaxCrashCloser; empty when
// nothing is open).
inline constexpr std::size_t kMaxCrashCloser = 64;
void set_crash_closer(std::string_view closer);
// What a crash writes to give a grown terminal its size back: `request`
// (at most kMaxCrashSizeBack bytes), written only while the terminal is
// `columns` x `rows`, the size it was asked to grow to. An empty request
// writes nothing.
inline constexpr std::size_t kMaxCrashSizeBack = 32;
void set_crash_size_back(int columns, int rows, std::string_view request);

}  // namespace platform::terminal
