#include "platform/terminal/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/signals.h"

namespace platform::terminal {

Terminal::~Terminal() {
  if (raw_) leave_raw();
  disarm_crash_restore();
}

void Terminal::take() {
  tcgetattr(tty_fd_, &saved_);
  arm_crash_restore(out_fd_, tty_fd_, saved_);
  enter_raw();
  query_size();
  // The screen fills the terminal from its top-left corner, as a DOS screen
  // fills the display. The shell's lines go up into the scrollback first.
  std::string s = "\x1b[" + std::to_string(rows_) + ";1H";
  s.append(static_cast<std::size_t>(rows_), '\n');
  s += "\x1b[0m\x1b[H\x1b[2J";
  write_all(s);
}

void Terminal::give_back() {
  write_all(kRestoreSequence);
  leave_raw();
  disarm_crash_restore();
}

void Terminal::enter_raw() {
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(tty_fd_, TCSADRAIN, &raw);
  raw_ = true;
}

void Terminal::leave_raw() {
  tcsetattr(tty_fd_, TCSADRAIN, &saved_);
  raw_ = false;
}

void Terminal::query_size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns_ = ws.ws_col;
    rows_ = ws.ws_row;
  }
}

void Terminal::suspend() {
  write_all(kRestoreSequence);
  leave_raw();
  SignalPipe::default_stop_handler();
  kill(0, SIGTSTP);  // the whole process group, as the terminal's own Ctrl-Z would
  SignalPipe::catch_stop_handler();
  resumed();
}

void Terminal::resumed() {
  // The shell may have set its own modes and drawn on the screen.
  enter_raw();
  query_size();
  lost_ = true;
}

void Terminal::resized() {
  query_size();
  lost_ = true;
}

void Terminal::write_all(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(out_fd_, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd pfd{out_fd_, POLLOUT, 0};
      poll(&pfd, 1, -1);
    } else {
      return;  // the terminal is gone; the hang-up ends the program
    }
  }
}

}  // namespace platform::terminal
