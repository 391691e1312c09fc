#include "platform/runner/end_by_signal.h"

#include <signal.h>

#include <cstdio>

namespace platform::runner {

int end_by_signal(int sig) {
#ifdef __EMSCRIPTEN__
  // A page has no process to end: the status tells the signal.
  return 128 + sig;
#else
  std::fflush(stdout);
  std::fflush(stderr);
  signal(sig, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  return 128 + sig;
#endif
}

}  // namespace platform::runner
