#include "platform/dos/shell/line_pace.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace platform::dos {

namespace {

constexpr std::uint64_t kBitsPerCharacter = 10;
constexpr std::uint64_t kMicrosPerSecond = 1'000'000;

}  // namespace

LinePace::LinePace(machine::Machine& m, std::uint32_t baud)
    : m_(m), per_second_(std::max<std::uint64_t>(baud / kBitsPerCharacter, 1)), start_us_(m.now_us()) {}

std::size_t LinePace::take(std::size_t wanted) {
  if (wanted == 0) return 0;
  for (;;) {
    std::uint64_t now = m_.now_us();
    std::uint64_t come = (now - start_us_) * per_second_ / kMicrosPerSecond;
    if (come > taken_) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(come - taken_, wanted));
      taken_ += n;
      return n;
    }
    // The moment the next character has come in full, to the millisecond a
    // delay counts in: a wait of at least 1 ms, so that a fast line is served
    // in batches rather than one character a wake-up.
    std::uint64_t due = start_us_ + ((taken_ + 1) * kMicrosPerSecond + per_second_ - 1) / per_second_;
    std::uint64_t ms = std::max<std::uint64_t>((due - now + 999) / 1000, 1);
    if (m_.sleep_unless_break(static_cast<std::uint32_t>(ms))) return 0;
  }
}

}  // namespace platform::dos
