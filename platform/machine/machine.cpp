#include "platform/machine/machine.h"

#include "platform/machine/bios_timer.h"

namespace platform::machine {

namespace {

constexpr std::uint64_t kMicrosPerSecond = 1'000'000;

// The BIOS second a time of day reads as, counted through the day.
int second_of_day(const WallClock& t) { return (t.hour * 60 + t.minute) * 60 + t.second; }

}  // namespace

void Machine::idle_poll() {
  const WallClock time = host.local_time();
  const std::uint64_t now = host.now_us();
  const int second = second_of_day(latest_tick(time));
  // A change of the screen since the latest poll is the clock's when the
  // second turned in between; anything else starts the watch again.
  if (!quiet_since_us_ || (!(vga == polled_screen_) && second == polled_second_)) quiet_since_us_ = now;
  polled_screen_ = vga;
  polled_second_ = second;
  // Idle, the poll sleeps to the second's last tick, and the poll then to
  // the next tick, the turn (the ticks fall on the wall clock's seconds,
  // bios_timer.h): two wakes a second, the one at the turn from a short
  // sleep, so that it comes as soon after the real second as a tick's does.
  const int last_tick = micros_of_tick(tick_in_second(static_cast<int>(kMicrosPerSecond) - 1));
  std::uint64_t wait_us = micros_to_next_tick(time);
  if (now - *quiet_since_us_ >= kMicrosPerSecond && time.microseconds < last_tick)
    wait_us = static_cast<std::uint64_t>(last_tick - time.microseconds);
  wait({.until_us = now + wait_us, .for_key = true});
}

}  // namespace platform::machine
