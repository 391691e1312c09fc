#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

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
};
CrashRestore g_crash;

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kUnlessIgnored[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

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

void on_crash(int sig) {
  if (g_crash.armed) {
    ssize_t ignored = write(g_crash.out_fd, kRestoreSequence.data(), kRestoreSequence.size());
    (void)ignored;
    tcsetattr(g_crash.tty_fd, TCSANOW, &g_crash.saved);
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
  for (int sig : kCaught) {
    bool may_skip = false;
    for (int s : kUnlessIgnored) may_skip |= s == sig;
    if (may_skip && ignored_at_start(sig)) {
      if (sig == SIGTSTP) stop_allowed_ = false;
      continue;
    }
    install(sig, on_signal, SA_RESTART);
  }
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

}  // namespace platform::terminal
