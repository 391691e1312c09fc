#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace platform::terminal {

namespace {

// Shared with the handlers, so file-level by necessity.
int g_pipe_write = -1;
struct CrashRestore {
  volatile sig_atomic_t armed = 0;
  int out_fd = -1;
  int tty_fd = -1;
  termios saved{};
  char closer[kMaxCrashCloser]{};
  volatile sig_atomic_t closer_size = 0;  // 0 while the closer is being changed
  // The request that gives a grown terminal its size back, and the size it
  // was asked to grow to.
  char size_back[kMaxCrashSizeBack]{};
  volatile sig_atomic_t size_back_size = 0;  // 0 while it is being changed
  int grown_columns = 0, grown_rows = 0;
};
CrashRestore g_crash;

// Every catchable signal whose default action ends the process, but the
// crashes below: each goes through the pipe, so the program is ended at its
// next wait with the terminal given back (the real-time signals too, which
// end the process by default as well). A signal the process was started with
// ignored (nohup's SIGHUP, a parent's SIGPIPE) stays ignored.
constexpr int kEnding[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,  SIGALRM,
                           SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// The signals of a fault in the process itself, which must not go on: the
// handler restores the terminal at once. SIGSYS (a refused system call) and
// SIGTRAP (a breakpoint) come from the instruction that raised them as well.
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

struct sigaction g_previous[NSIG];
bool g_installed[NSIG];

void on_signal(int sig) {
  int saved_errno = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  if (g_pipe_write >= 0) {
    ssize_t ignored = write(g_pipe_write, &b, 1);  // a full pipe already has a wake-up in it
    (void)ignored;
  }
  errno = saved_errno;
}

// How long a crash waits for a terminal that takes nothing more, in all.
constexpr int kCrashPatienceMs = 300;

// Writes all of `bytes` to the non-blocking `fd` as long as the terminal
// takes some within the crash's patience (write and poll are safe in a
// signal handler).
void write_in_crash(int fd, const char* bytes, std::size_t size, int& patience_ms) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;
    if (patience_ms <= 0) return;
    pollfd pfd{fd, POLLOUT, 0};
    constexpr int kLook = 20;
    poll(&pfd, 1, kLook);
    patience_ms -= kLook;
  }
}

// Whether the terminal on `fd` is `columns` x `rows` now. TIOCGWINSZ is one
// system call that reads the kernel's record of the size, as tcsetattr
// (safe in a handler) is one that writes its modes.
bool has_size(int fd, int columns, int rows) {
  winsize ws{};
  return ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col == columns && ws.ws_row == rows;
}

void on_crash(int sig) {
  if (g_crash.armed) {
    int saved_errno = errno;
    int patience_ms = kCrashPatienceMs;
    auto closer_size = static_cast<std::size_t>(g_crash.closer_size);
    write_in_crash(g_crash.out_fd, g_crash.closer, closer_size, patience_ms);
    // As at a normal end: a terminal resized by someone else since it grew
    // keeps that size.
    auto size_back_size = static_cast<std::size_t>(g_crash.size_back_size);
    if (size_back_size > 0 && has_size(g_crash.out_fd, g_crash.grown_columns, g_crash.grown_rows))
      write_in_crash(g_crash.out_fd, g_crash.size_back, size_back_size, patience_ms);
    write_in_crash(g_crash.out_fd, kRestoreSequence.data(), kRestoreSequence.size(), patience_ms);
    tcsetattr(g_crash.tty_fd, TCSANOW, &g_crash.saved);
    errno = saved_errno;
  }
  // The handler was reset to the default on entry: raising again (or, for a
  // fault, returning to the faulting instruction) ends the process as it would
  // have ended.
  raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, &g_previous[sig]);
  g_installed[sig] = true;
}

bool ignored_at_start(int sig) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

SignalPipe::SignalPipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make the signal pipe");
  read_fd_ = fds[0];
  g_pipe_write = fds[1];
  auto catch_unless_ignored = [](int sig) {
    if (ignored_at_start(sig)) return false;
    install(sig, on_signal, SA_RESTART);
    return true;
  };
  for (int sig : kEnding) catch_unless_ignored(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catch_unless_ignored(sig);
  stop_allowed_ = catch_unless_ignored(SIGTSTP);
  install(SIGWINCH, on_signal, SA_RESTART);
  install(SIGCONT, on_signal, SA_RESTART);
  for (int sig : kCrashes) install(sig, on_crash, SA_RESETHAND);
}

SignalPipe::~SignalPipe() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (g_installed[sig]) sigaction(sig, &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
  close(g_pipe_write);
  g_pipe_write = -1;
  close(read_fd_);
}

std::vector<int> SignalPipe::take() {
  std::vector<int> sigs;
  unsigned char buf[64];
  for (;;) {
    ssize_t n = read(read_fd_, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) sigs.push_back(buf[i]);
  }
  return sigs;
}

void SignalPipe::default_stop_handler() { signal(SIGTSTP, SIG_DFL); }

void SignalPipe::catch_stop_handler() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
}

void arm_crash_restore(int out_fd, int tty_fd, const termios& saved) {
  g_crash.out_fd = out_fd;
  g_crash.tty_fd = tty_fd;
  g_crash.saved = saved;
  g_crash.armed = 1;
}

void disarm_crash_restore() { g_crash.armed = 0; }

void set_crash_closer(std::string_view closer) {
  if (closer.size() > kMaxCrashCloser) closer = closer.substr(0, kMaxCrashCloser);
  if (closer.size() == static_cast<std::size_t>(g_crash.closer_size) &&
      closer == std::string_view(g_crash.closer, closer.size()))
    return;
  g_crash.closer_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the handler sees no closer half made
  closer.copy(g_crash.closer, closer.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_crash.closer_size = static_cast<sig_atomic_t>(closer.size());
}

void set_crash_size_back(int columns, int rows, std::string_view request) {
  if (request.size() > kMaxCrashSizeBack) request = {};  // cut short, it would ask for another size
  g_crash.size_back_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the handler sees no request half made
  request.copy(g_crash.size_back, request.size());
  g_crash.grown_columns = columns;
  g_crash.grown_rows = rows;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_crash.size_back_size = static_cast<sig_atomic_t>(request.size());
}

}  // namespace platform::terminal
