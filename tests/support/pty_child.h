// A program started in a pseudo-terminal of its own, as a terminal emulator
// starts a shell: a new session whose controlling terminal is the pty, with
// standard input, output and error on it. The test reads what it writes
// (or, to play a terminal that has stopped reading, does not), sends
// signals, and collects its end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing_support {

// Whether two terminal modes are the same, field by field: a termios has
// padding that tcgetattr leaves as it found it, so its bytes may differ.
inline bool same_terminal_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_line == b.c_line && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class PtyChild {
 public:
  // Starts `argv` (argv[0] the path of the program) in a pty of that size.
  PtyChild(const std::vector<std::string>& argv, int columns = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &before_);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      if (slave_ > 2) close(slave_);
      rlimit no_core{0, 0};  // a signal that dumps core leaves no file behind
      setrlimit(RLIMIT_CORE, &no_core);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyChild() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The pty's modes as they were before the program started, and now.
  const termios& modes_before() const { return before_; }
  termios modes_now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  // The flags of the pty's file description that the program was given
  // (shared with its shell, in real life).
  int shared_flags() const { return fcntl(slave_, F_GETFL); }

  void type(const std::string& bytes) {
    ssize_t ignored = write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }
  void resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends the program SIGWINCH
  }

  // Reads what the program writes until `text` has come, or `seconds` pass.
  bool wait_for(const std::string& text, double seconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      read_some(20);
    }
    return true;
  }
  // Reads for `seconds`, whatever comes.
  void drain(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) read_some(20);
  }

  // Waits, without reading, until the program's output has filled the pty:
  // the bytes waiting to be read have stopped growing (for ten looks 10 ms
  // apart). False if they still grow after `seconds`.
  bool wait_backed_up(double seconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int last = -1, same = 0;
    while (same < 10) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      usleep(10'000);
      int waiting = 0;
      if (ioctl(master_, FIONREAD, &waiting) != 0) return false;
      same = waiting > 0 && waiting == last ? same + 1 : 0;
      last = waiting;
    }
    return true;
  }

  // The program's wait status once it has ended, reading its output
  // meanwhile when `reading` (else the pty is left full, as a stalled
  // terminal leaves it); nullopt if it has not ended within `seconds`.
  std::optional<int> wait_end(double seconds = 30, bool reading = true) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      if (reading)
        read_some(10);
      else
        usleep(10'000);
    }
    while (read_some(0)) {
    }
    return status_;
  }

  const std::string& output() const { return output_; }

 private:
  // Appends what is waiting (after up to `ms` milliseconds); false if nothing.
  bool read_some(int ms) {
    pollfd pfd{master_, POLLIN, 0};
    if (poll(&pfd, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::optional<int> status_;
  std::string output_;
};

}  // namespace platform::testing_support
