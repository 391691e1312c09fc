// A fuzz body's property broken: the place that found it told, then the run
// ended (libFuzzer keeps the input; the seed replay's test fails).
#pragma once

#include <cstdio>
#include <cstdlib>

inline void check(bool holds, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (holds) return;
  std::fprintf(stderr, "%s:%d: the property does not hold\n", file, line);
  std::abort();
}
