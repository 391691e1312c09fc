// The terminal itself: raw mode and back, its size, writing to it, and
// stopping the program with the terminal given back meanwhile. It knows
// nothing of frames or keys; it says when what it shows can no longer be
// trusted (resized, or used by the shell while the program was stopped).
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

#include "platform/machine/vga.h"

namespace platform::terminal {

class Terminal {
 public:
  // Modes are set on `tty_fd` (a terminal); output goes to `out_fd`.
  Terminal(int tty_fd, int out_fd) : tty_fd_(tty_fd), out_fd_(out_fd) {}
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal: the modes saved (and restored by a crash), raw mode,
  // the shell's lines moved up out of the way of the screen.
  void take();
  // Gives it back as it was. Only after take.
  void give_back();

  // Stops the process group, the terminal given back meanwhile, and takes
  // it again when continued.
  void suspend();
  // Continued after a stop this program did not make: raw mode again.
  void resumed();
  // The terminal's size changed.
  void resized();

  // True once since the terminal was resized, suspended or continued: what
  // it shows is no longer what was drawn.
  bool take_lost() {
    bool lost = lost_;
    lost_ = false;
    return lost;
  }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool fits() const { return columns_ >= kColumns && rows_ >= kRows; }

  // Writes all of `bytes`, waiting while the terminal is slow to take them.
  void write_all(std::string_view bytes);

  int tty_fd() const { return tty_fd_; }

 private:
  void enter_raw();
  void leave_raw();
  void query_size();

  int tty_fd_;
  int out_fd_;
  termios saved_{};
  bool raw_ = false;
  bool lost_ = false;
  int columns_ = kColumns, rows_ = kRows;
};

}  // namespace platform::terminal
