// Runs a lambda as the program of a headless machine.
#pragma once

#include "platform/headless/headless_host.h"

namespace platform::testing_support {

template <typename F>
RunResult run_body(TestMachine& tm, F body) {
  static F* current;
  current = &body;
  return tm.run([]() -> int {
    (*current)();
    return 0;
  });
}

}  // namespace platform::testing_support
