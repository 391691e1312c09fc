#include "platform/display/real_clock.h"

#include <ctime>

namespace platform::display {

std::uint64_t monotonic_micros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
}

machine::WallClock local_time_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The date and time of day change only with the second: a program polling
  // the clock every tick breaks the time down once a second (in a browser
  // each breakdown builds several Date objects).
  static std::time_t broken_down_second = -1;
  static machine::WallClock broken_down;
  if (ts.tv_sec != broken_down_second) {
    std::tm t{};
    localtime_r(&ts.tv_sec, &t);
    broken_down = machine::WallClock{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0};
    broken_down_second = ts.tv_sec;
  }
  machine::WallClock c = broken_down;
  c.microseconds = static_cast<int>(ts.tv_nsec / 1000);
  return c;
}

}  // namespace platform::display
