#include "platform/machine/bios_timer.h"

namespace platform::machine {

namespace {
constexpr std::uint64_t kMicrosPerSecond = 1'000'000;
}  // namespace

int tick_in_second(int micros) {
  return static_cast<int>(static_cast<std::uint64_t>(micros) * kTimerInputHz / (kTimerDivisor * kMicrosPerSecond));
}

int micros_of_tick(int k) {
  // Rounded up, so that at that very microsecond the tick has come.
  std::uint64_t scaled = static_cast<std::uint64_t>(k) * kTimerDivisor * kMicrosPerSecond;
  return static_cast<int>((scaled + kTimerInputHz - 1) / kTimerInputHz);
}

WallClock latest_tick(const WallClock& now) {
  WallClock t = now;
  t.microseconds = micros_of_tick(tick_in_second(now.microseconds));
  return t;
}

std::uint64_t micros_to_next_tick(const WallClock& now) {
  int next = micros_of_tick(tick_in_second(now.microseconds) + 1);
  if (next > static_cast<int>(kMicrosPerSecond)) next = static_cast<int>(kMicrosPerSecond);  // the next second's first
  return static_cast<std::uint64_t>(next - now.microseconds);
}

}  // namespace platform::machine
