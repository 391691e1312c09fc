// The BIOS timer, through which a DOS program sees the time of day: the PIT
// counts 1193182 Hz down from 65536, so the time of day moves in ticks of
// about 54.9 ms, 18.2 a second; DOS turns the tick count into the hours,
// minutes, seconds and hundredths that gettime reports.
//
// Here the ticks are phase-locked to the wall clock: one falls on each
// wall-clock second and the others follow it at the timer's period, so the
// seconds change within a tick's rounding of the real second (19 ticks in
// each second, the last 11 ms before the next). Between two ticks nothing
// the program can read of the time changes.
#pragma once

#include <cstdint>

#include "platform/machine/host.h"

namespace platform::machine {

inline constexpr std::uint64_t kTimerInputHz = 1'193'182;
inline constexpr std::uint64_t kTimerDivisor = 65'536;

// The tick of the second that is the latest at `micros` into it (0 to 18).
int tick_in_second(int micros);
// Where tick `k` of a second falls, in microseconds into it.
int micros_of_tick(int k);

// The time of day as the program reads it at `now`: that of the latest tick.
WallClock latest_tick(const WallClock& now);
// Microseconds from `now` to the next tick (at least 1).
std::uint64_t micros_to_next_tick(const WallClock& now);

}  // namespace platform::machine
