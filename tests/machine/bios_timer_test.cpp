// The BIOS timer's ticks, phase-locked to the wall clock: checked at every
// microsecond of a second.
#include "platform/machine/bios_timer.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::machine;

namespace {

TEST(BiosTimer, NineteenTicksInEachSecondTheFirstOnTheSecondTheRestAtTheTimersPeriod) {
  // 65536 / 1193182 s, about 54925.4 us.
  const double period_us = 65536.0 * 1e6 / 1193182.0;
  ASSERT_EQ(micros_of_tick(0), 0);
  for (int k = 1; k <= 18; ++k) {
    EXPECT_GE(micros_of_tick(k), k * period_us) << k;
    EXPECT_LT(micros_of_tick(k), k * period_us + 1) << k;
  }
  EXPECT_GT(micros_of_tick(19), 1'000'000) << "the 19th period runs into the next second";
}

TEST(BiosTimer, EveryMicrosecondOfASecondReadsItsLatestTickAndWaitsForTheNext) {
  WallClock now{1995, 1, 5, 9, 5, 7, 0};
  int previous_tick = -1, changes = 0;
  for (int us = 0; us < 1'000'000; ++us) {
    now.microseconds = us;
    int k = tick_in_second(us);
    ASSERT_LE(micros_of_tick(k), us);
    ASSERT_GT(micros_of_tick(k + 1), us);
    WallClock read = latest_tick(now);
    ASSERT_EQ(read.microseconds, micros_of_tick(k));
    ASSERT_EQ(read.second, 7);
    std::uint64_t wait = micros_to_next_tick(now);
    ASSERT_GE(wait, 1u);
    std::uint64_t next = static_cast<std::uint64_t>(us) + wait;
    // The next tick: the next of this second, or the next second's first.
    ASSERT_EQ(next, k == 18 ? 1'000'000u : static_cast<std::uint64_t>(micros_of_tick(k + 1))) << us;
    if (k != previous_tick) ++changes;
    previous_tick = k;
  }
  EXPECT_EQ(changes, 19);
}

}  // namespace
