#include "platform/runner/end_by_signal.h"

#include <signal.h>

#include <cstdio>

namespace platform {

int end_by_signal(int sig) {
  std::fflush(stdout);
  std::fflush(stderr);
  signal(sig, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  return 128 + sig;
}

}  // namespace platform
