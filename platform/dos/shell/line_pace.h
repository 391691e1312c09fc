// The pace of a modem line, for TYPE with --baud: a line of N bits a second
// brings N/10 characters a second (a start bit, eight data bits, a stop bit),
// so an animated piece plays as it was drawn for, over a BBS.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::machine {
class Machine;
}  // namespace platform::machine

namespace platform::dos {

class LinePace {
 public:
  // From now on `m`'s clock, at `baud` bits a second (at least 10).
  LinePace(machine::Machine& m, std::uint32_t baud);

  // How many of the next `wanted` bytes the line has brought by now, at
  // least one: until one has come, the machine's time passes as in a delay,
  // the display served meanwhile. 0 when the break key was typed first.
  std::size_t take(std::size_t wanted);

 private:
  machine::Machine& m_;
  std::uint64_t per_second_;
  std::uint64_t start_us_;
  std::uint64_t taken_ = 0;
};

}  // namespace platform::dos
