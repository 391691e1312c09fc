// A lambda run as the program of a machine, headless or on a display.
#pragma once

#include "platform/runner/run_program.h"
#include "tests/support/test_machine.h"

namespace platform::testing_support {

// `body` as a Program: a plain function that runs the body given last. Valid
// while `body` lives.
template <typename F>
platform::runner::Program as_program(F& body) {
  static F* current;
  current = &body;
  return []() -> int {
    (*current)();
    return 0;
  };
}

template <typename F>
RunResult run_body(TestMachine& tm, F body) {
  return tm.run(as_program(body));
}

}  // namespace platform::testing_support
