#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/display/real_clock.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {

namespace {

// How long the terminal's own sequences (taking it, suspending) may wait for
// a terminal that takes nothing more.
constexpr std::uint64_t kOwnSequencePatienceMicros = 1'000'000;

}  // namespace

Terminal::~Terminal() {
  if (raw_) leave_raw();
  disarm_crash_restore();
  close_non_blocking_output();
}

void Terminal::open_non_blocking_output() {
  // A description of our own: O_NONBLOCK on the one the shell shares would
  // stay behind for it, and for every other program on the terminal.
  char path[256];
  if (ttyname_r(out_fd_, path, sizeof path) == 0) write_fd_ = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (write_fd_ >= 0) return;
  // Failing that, the shared one, its flags put back on the way out.
  int flags = fcntl(out_fd_, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(out_fd_, F_SETFL, flags | O_NONBLOCK) == 0)
    shared_flags_ = flags;
}

void Terminal::close_non_blocking_output() {
  if (write_fd_ >= 0) close(write_fd_);
  write_fd_ = -1;
  if (shared_flags_ >= 0) fcntl(out_fd_, F_SETFL, shared_flags_);
  shared_flags_ = -1;
}

void Terminal::take() {
  tcgetattr(tty_fd_, &saved_);
  open_non_blocking_output();
  arm_crash_restore(out_fd(), tty_fd_, saved_);
  enter_raw();
  query_size();
  // The screen fills the terminal from its top-left corner, as a DOS screen
  // fills the display. The shell's lines go up into the scrollback first.
  std::string s;
  seq::append_cursor_position(s, rows_, 1);
  s.append(static_cast<std::size_t>(rows_), '\n');
  s += seq::kClearScreen;
  write_patiently(s, kOwnSequencePatienceMicros);
}

void Terminal::give_back(std::uint64_t patience_us, int bottom_row) {
  std::string restore = closer();
  append_size_back(restore);
  restore += seq::restore(bottom_row);
  write_patiently(restore, patience_us);
  leave_raw();
  disarm_crash_restore();
  close_non_blocking_output();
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
  // At once, not once the output has drained: that may never happen. What
  // was written has been through the line discipline already.
  tcsetattr(tty_fd_, TCSANOW, &raw);
  raw_ = true;
}

void Terminal::leave_raw() {
  tcsetattr(tty_fd_, TCSANOW, &saved_);
  raw_ = false;
}

void Terminal::query_size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns_ = ws.ws_col;
    rows_ = ws.ws_row;
    pixels_ = PixelSize{ws.ws_xpixel, ws.ws_ypixel};
  }
}

void Terminal::grown(std::pair<int, int> before, std::pair<int, int> asked) {
  if (before == asked) return;
  size_before_growing_ = before;
  size_asked_ = asked;
  std::string back;
  seq::append_resize_request(back, before.first, before.second);
  set_crash_size_back(asked.first, asked.second, back);
}

bool Terminal::append_size_back(std::string& out) {
  if (!size_asked_) return false;
  query_size();
  if (std::pair{columns_, rows_} != *size_asked_) return false;
  seq::append_resize_request(out, size_before_growing_->first, size_before_growing_->second);
  return true;
}

void Terminal::suspend() {
  std::string restore = closer();
  bool size_given_back = append_size_back(restore);
  restore += kRestoreSequence;
  write_patiently(restore, kOwnSequencePatienceMicros);
  leave_raw();
  SignalPipe::default_stop_handler();
  kill(0, SIGTSTP);  // the whole process group, as the terminal's own Ctrl-Z would
  SignalPipe::catch_stop_handler();
  if (size_given_back) {
    // Continued: the size the screen needs, asked again. The terminal says
    // by SIGWINCH when it has grown.
    std::string grow;
    seq::append_resize_request(grow, size_asked_->first, size_asked_->second);
    write_patiently(grow, kOwnSequencePatienceMicros);
  }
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

ssize_t Terminal::write_now(std::string_view bytes) {
  for (;;) {
    ssize_t n = write(out_fd(), bytes.data(), bytes.size());
    if (n > 0) {
      strings_.took(bytes.substr(0, static_cast<std::size_t>(n)));
      set_crash_closer(strings_.closer());
    }
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    return -1;  // the terminal is gone; the hang-up ends the program
  }
}

bool Terminal::write_patiently(std::string_view bytes, std::uint64_t patience_us) {
  std::uint64_t deadline_us = display::monotonic_micros() + patience_us;
  while (!bytes.empty()) {
    ssize_t n = write_now(bytes);
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    if (bytes.empty()) break;
    std::uint64_t now = display::monotonic_micros();
    if (n > 0) deadline_us = now + patience_us;  // a slow terminal, not a stalled one
    if (now >= deadline_us) return false;
    pollfd pfd{out_fd(), POLLOUT, 0};
    int ms = static_cast<int>(std::min<std::uint64_t>((deadline_us - now + 999) / 1000, 1000));
    if (poll(&pfd, 1, ms) < 0 && errno != EINTR) return false;
  }
  return true;
}

bool Terminal::output_waiting() const {
  int queued = 0;
  return ioctl(out_fd(), TIOCOUTQ, &queued) == 0 && queued > 0;
}

}  // namespace platform::terminal
