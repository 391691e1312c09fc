#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

namespace platform::terminal {

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlZ = 0x1A;

std::uint64_t monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
}

bool same_screen(const VgaText& a, const VgaText& b) {
  return a.cells == b.cells && a.palette == b.palette && a.dac == b.dac && a.cursor_col == b.cursor_col &&
         a.cursor_row == b.cursor_row && a.cursor_shape == b.cursor_shape && a.blink_enabled == b.blink_enabled;
}

}  // namespace

TerminalHost::TerminalHost(int tty_fd, int out_fd, std::optional<int> piped_in_fd, ColourDepth depth, std::string name)
    : tty_fd_(tty_fd), out_fd_(out_fd), piped_in_fd_(piped_in_fd), name_(std::move(name)), renderer_(depth) {
  out_.reserve(64 * 1024);
}

TerminalHost::~TerminalHost() {
  if (raw_) leave_raw();
  disarm_crash_restore();
}

void TerminalHost::start() {
  tcgetattr(tty_fd_, &saved_);
  signals_.emplace();
  arm_crash_restore(out_fd_, tty_fd_, saved_);
  enter_raw();
  query_size();
  // The screen fills the terminal from its top-left corner, as a DOS screen
  // fills the display. The shell's lines go up into the scrollback first.
  std::string s = "\x1b[" + std::to_string(rows_) + ";1H";
  s.append(static_cast<std::size_t>(rows_), '\n');
  s += "\x1b[0m\x1b[H\x1b[2J";
  write_all(s);
  started_ = true;
}

void TerminalHost::finish(const VgaText& screen) {
  if (!started_) return;
  started_ = false;
  present(screen, false);
  write_all(std::string(kRestoreSequence));
  leave_raw();
  disarm_crash_restore();
  signals_.reset();
}

void TerminalHost::enter_raw() {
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

void TerminalHost::leave_raw() {
  tcsetattr(tty_fd_, TCSADRAIN, &saved_);
  raw_ = false;
}

void TerminalHost::query_size() {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns_ = ws.ws_col;
    rows_ = ws.ws_row;
  }
}

void TerminalHost::write_all(const std::string& bytes) {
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

std::uint64_t TerminalHost::now_us() { return monotonic_us(); }

WallClock TerminalHost::wall_clock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm t{};
  localtime_r(&ts.tv_sec, &t);
  return WallClock{t.tm_year + 1900,
                   t.tm_mon + 1,
                   t.tm_mday,
                   t.tm_hour,
                   t.tm_min,
                   t.tm_sec,
                   static_cast<int>(ts.tv_nsec / 10'000'000)};
}

// Sends what changed since the last frame. Paced frames come at most once per
// display refresh; the last frame before the terminal is given back is not.
void TerminalHost::present(const VgaText& screen, bool paced) {
  std::uint64_t now = now_us();
  bool blink_on = (now / kBlinkPhaseMicros) % 2 == 0;
  // A program spinning on kbhit mostly changes nothing: that costs a compare.
  if (!redraw_all_ && bells_ == 0 && shown_ && same_screen(screen, *shown_) &&
      (!renderer_.has_blinking_cells() || blink_on == shown_blink_on_))
    return;
  if (paced && any_frame_ && now < last_frame_us_ + kFrameMicros) return;
  shown_ = screen;
  shown_blink_on_ = blink_on;
  out_.clear();
  bool too_small = columns_ < kColumns || rows_ < kRows;
  if (redraw_all_) {
    out_ += "\x1b[0m\x1b[H\x1b[2J";
    renderer_.invalidate();
    redraw_all_ = false;
    notice_shown_ = false;
  }
  if (too_small) {
    if (!notice_shown_) {
      std::string notice =
          name_ + ": the terminal is " + std::to_string(columns_) + "x" + std::to_string(rows_) + "; 80x25 is needed";
      notice.resize(std::min(notice.size(), static_cast<std::size_t>(columns_)));
      out_ += "\x1b[0m\x1b[H\x1b[2J" + notice;
      notice_shown_ = true;
    }
  } else {
    renderer_.render(screen, blink_on, out_);
  }
  if (bells_ > 0) out_ += '\a';
  bells_ = 0;
  if (out_.empty()) return;
  write_all(out_);
  last_frame_us_ = now;
  any_frame_ = true;
  ++frames_sent_;
}

void TerminalHost::suspend() {
  // Give the terminal back, stop, and take it again when continued.
  write_all(std::string(kRestoreSequence));
  leave_raw();
  SignalPipe::default_stop_handler();
  kill(0, SIGTSTP);  // the whole process group, as the terminal's own Ctrl-Z would
  SignalPipe::catch_stop_handler();
  enter_raw();
  query_size();
  redraw_all_ = true;
}

void TerminalHost::handle_signals() {
  for (int sig : signals_->take()) {
    switch (sig) {
      case SIGWINCH:
        query_size();
        redraw_all_ = true;
        break;
      case SIGTSTP:
        suspend();
        break;
      case SIGCONT:
        // Continued after a stop we did not make ourselves: the shell may
        // have set its own modes and drawn on the screen.
        enter_raw();
        query_size();
        redraw_all_ = true;
        break;
      default:
        throw TerminalSignal{sig};
    }
  }
}

void TerminalHost::push_keys(Keyboard& keyboard) {
  for (const Key& k : keys_) {
    // Raw mode delivers the terminal's break and suspend keys as bytes.
    if (k.ascii == kCtrlC) {
      keys_.clear();
      throw TerminalSignal{SIGINT};
    }
    if (k.ascii == kCtrlZ && signals_->stop_allowed()) {
      suspend();
      continue;
    }
    keyboard.push(k);
  }
  keys_.clear();
}

void TerminalHost::read_keys(Keyboard& keyboard) {
  std::uint8_t buf[4096];
  ssize_t n = read(tty_fd_, buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw TerminalSignal{SIGHUP};  // the terminal is gone
  if (n > 0) decoder_.feed(buf, static_cast<std::size_t>(n), now_us(), keys_);
  push_keys(keyboard);
}

void TerminalHost::pump(const VgaText& screen, Keyboard& keyboard, std::optional<std::uint64_t> until_us, bool for_key,
                        int extra_fd) {
  for (;;) {
    present(screen, true);
    if (for_key && keyboard.has_byte()) return;
    std::uint64_t now = now_us();
    if (until_us && now >= *until_us) return;

    // Sleep until the first thing that needs the host: the end of the wait,
    // an Esc's timeout, a frame held back by the pace, a blink.
    std::optional<std::uint64_t> wake = until_us;
    auto sooner = [&wake](std::uint64_t t) { wake = wake ? std::min(*wake, t) : t; };
    if (auto d = decoder_.deadline()) sooner(*d);
    if (any_frame_ && now < last_frame_us_ + kFrameMicros) sooner(last_frame_us_ + kFrameMicros);
    if (renderer_.has_blinking_cells()) sooner((now / kBlinkPhaseMicros + 1) * kBlinkPhaseMicros);

    pollfd fds[3] = {{tty_fd_, POLLIN, 0}, {signals_->fd(), POLLIN, 0}, {extra_fd, POLLIN, 0}};
    timespec timeout{};
    timespec* timeout_p = nullptr;
    if (wake) {
      std::uint64_t wait = *wake > now ? *wake - now : 0;
      timeout.tv_sec = static_cast<time_t>(wait / 1'000'000);
      timeout.tv_nsec = static_cast<long>(wait % 1'000'000) * 1000;
      timeout_p = &timeout;
    }
    int ready = ppoll(fds, extra_fd >= 0 ? 3 : 2, timeout_p, nullptr);
    if (ready < 0 && errno != EINTR) return;
    constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
    if (ready > 0 && (fds[1].revents & kReadable) != 0) handle_signals();
    if (ready > 0 && (fds[0].revents & kReadable) != 0) read_keys(keyboard);
    decoder_.expire(now_us(), keys_);
    push_keys(keyboard);
    if (ready > 0 && extra_fd >= 0 && (fds[2].revents & kReadable) != 0) return;
    // The wait is over; the frame it showed is still what the screen holds.
    if (until_us && now_us() >= *until_us && !(for_key && keyboard.has_byte())) return;
  }
}

void TerminalHost::idle(const VgaText& screen, Keyboard& keyboard) {
  pump(screen, keyboard, now_us() + kFrameMicros, true);
}

void TerminalHost::wait_for_key(const VgaText& screen, Keyboard& keyboard) {
  pump(screen, keyboard, std::nullopt, true);
}

void TerminalHost::sleep(const VgaText& screen, Keyboard& keyboard, std::uint32_t ms) {
  pump(screen, keyboard, now_us() + static_cast<std::uint64_t>(ms) * 1000, false);
}

void TerminalHost::bell() { ++bells_; }

std::optional<std::string> TerminalHost::read_piped_line(const VgaText& screen, Keyboard& keyboard) {
  if (!piped_in_fd_) return std::nullopt;
  for (;;) {
    std::size_t nl = piped_buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = piped_buffer_.substr(0, nl);
      piped_buffer_.erase(0, nl + 1);
      return line;
    }
    if (piped_ended_) {
      if (piped_buffer_.empty()) return std::nullopt;
      return std::exchange(piped_buffer_, std::string{});  // a last line without its line end
    }
    // Frames, keys and signals go on while the pipe has nothing yet.
    pump(screen, keyboard, std::nullopt, false, *piped_in_fd_);
    char buf[4096];
    ssize_t n = read(*piped_in_fd_, buf, sizeof buf);
    if (n > 0) {
      piped_buffer_.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      piped_ended_ = true;
    }
  }
}

}  // namespace platform::terminal
