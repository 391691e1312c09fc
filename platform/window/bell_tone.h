// The PC speaker's beep for BEL: a square wave of about 900 Hz (the timer's
// 1193182 Hz divided by 1331) for a third of a second, as audio samples.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::window {

inline constexpr double kBellHertz = 1193182.0 / 1331.0;
inline constexpr int kBellMillis = 333;

// Mono signed 16-bit samples at `rate` per second, at a modest volume, with
// the first and last few milliseconds faded so that no click is heard.
std::vector<std::int16_t> bell_samples(int rate);

}  // namespace platform::window
