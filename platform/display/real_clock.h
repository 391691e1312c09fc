// The clocks of the real world, for the displays that run in it: monotonic
// time for delays and frames, and the local time of day.
#pragma once

#include <cstdint>

#include "platform/machine/host.h"

namespace platform::display {

std::uint64_t monotonic_micros();
machine::WallClock local_time_now();

}  // namespace platform::display
