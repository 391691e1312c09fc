// The emulated PC: the hardware that outlives any program run on it, the
// VGA, the keyboard and conventional memory, and the display it is shown on.
// What DOS keeps for one run is a Process (platform/dos/process.h); tests
// build machines of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/memory.h"
#include "platform/machine/trace.h"
#include "platform/machine/vga.h"

namespace platform {

class Machine {
 public:
  explicit Machine(Host& h) : host(h) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  VgaText vga;
  Keyboard keyboard;
  ConventionalMemory memory;
  Trace* trace = nullptr;  // attached by the headless machine

  // The host's waits, on this machine's screen and keyboard.
  std::uint64_t now_us() { return host.now_us(); }
  void idle_until(std::uint64_t until_us) { host.idle_until(vga, keyboard, until_us); }
  void wait_for_key() { host.wait_for_key(vga, keyboard); }
  void sleep(std::uint32_t ms) { host.sleep(vga, keyboard, ms); }
  bool serve() { return host.serve(vga, keyboard); }
  bool sleep_unless_break(std::uint32_t ms) { return host.sleep_unless_break(vga, keyboard, ms); }
  std::optional<std::string> read_piped_line() { return host.read_piped_line(vga, keyboard); }
  void bell() {
    if (trace != nullptr) ++trace->bells;
    host.bell();
  }
};

}  // namespace platform
