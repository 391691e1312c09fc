/*
 * Builds the bell's square wave sample by sample, shaped by a linear ramp at each end.
 */
#include "platform/window/bell_tone.h"

#include <algorithm>
#include <cmath>

namespace platform::window {

std::vector<std::int16_t> bell_samples(int rate) {
  constexpr double kAmplitude = 6000;  // about a fifth of full scale
  // At 44100 samples per second this gives 14685 samples, with a fade of 220.
  auto n = static_cast<std::size_t>(rate) * kBellMillis / 1000;
  std::size_t fade = static_cast<std::size_t>(rate) * 5 / 1000;
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    double phase = std::fmod(static_cast<double>(i) * kBellHertz / rate, 1.0);
    // The first sample is 0; max keeps a very low rate from dividing by zero.
    double gain = std::min({1.0, static_cast<double>(i) / std::max<std::size_t>(fade, 1),
                            static_cast<double>(n - i) / std::max<std::size_t>(fade, 1)});
    out[i] = static_cast<std::int16_t>((phase < 0.5 ? kAmplitude : -kAmplitude) * gain);
  }
  return out;
}

}  // namespace platform::window
