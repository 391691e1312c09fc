// What the headless machine saw of a run, for tests to inspect. A machine
// records into a trace only when one is attached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/regs.h"
#include "platform/machine/vga.h"

namespace platform::machine {

struct DacWrite {
  std::uint64_t t_us;
  std::uint8_t reg;
  Rgb6 rgb;
  friend bool operator==(const DacWrite&, const DacWrite&) = default;
};

struct WindowSet {
  int left, top, right, bottom;  // 1-based screen coordinates
  std::uint64_t t_us;
  friend bool operator==(const WindowSet&, const WindowSet&) = default;
};

struct Trace {
  std::vector<DacWrite> dac_writes;
  std::vector<Regs> bios_calls;       // registers as each int 10h call received them
  std::vector<std::string> commands;  // every command line handed to system
  std::vector<WindowSet> windows;     // every window that took effect
  std::int64_t bells = 0;             // 64 bits: no run of BEL bytes can overflow it
  std::optional<int> exit_status;     // from exit or the return of main
};

}  // namespace platform::machine
