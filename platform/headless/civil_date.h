// The headless machine's local time: civil date arithmetic on its virtual
// clock.
#pragma once

#include <cstdint>

#include "platform/machine/host.h"

namespace platform::headless {

// `start` moved on by `micros` microseconds.
machine::WallClock add_micros(const machine::WallClock& start, std::uint64_t micros);

}  // namespace platform::headless
