// The emulated PC: the hardware that outlives any program run on it, the
// VGA, the keyboard and conventional memory, and the display it is shown on.
// What DOS keeps for one run is a Process (platform/dos/process.h); tests
// build machines of their own.
#pragma once

#include <cstdint>

#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/memory.h"
#include "platform/machine/trace.h"
#include "platform/machine/vga.h"

namespace platform::machine {

class Machine {
 public:
  explicit Machine(Host& h) : host(h) { host.attach(vga, keyboard); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  VgaText vga;
  Keyboard keyboard;
  ConventionalMemory memory;
  Trace* trace = nullptr;  // attached by the headless machine

  std::uint64_t now_us() { return host.now_us(); }

  // The waits of the machine's users, each one wait of the host. Each hands
  // the display the screen as it stands, and that is what it shows until the
  // next: the program's own calls take no time.
  //
  // The program asked for a key and none is waiting: until `until_us` (the
  // next timer tick, when what the program reads can change next), or a key
  // (or a refused character) first.
  void idle_until(std::uint64_t until_us) { wait({.until_us = until_us, .for_key = true}); }
  // Until a key or a refused character is in the keyboard queue.
  void wait_for_key() { wait({.until_us = std::nullopt, .for_key = true}); }
  // Lets `ms` milliseconds pass; keys typed meanwhile stay in the queue.
  void sleep(std::uint32_t ms) { wait({.until_us = after_ms(ms)}); }
  // For work that waits on a pace of its own (TYPE at a line speed): as
  // sleep, but the break key cuts it short and is returned (true) rather
  // than ending the program.
  bool sleep_unless_break(std::uint32_t ms) { return wait({.until_us = after_ms(ms), .break_returns = true}); }
  // Until `fd` is readable (or at its end): keys, frames and signals served
  // meanwhile.
  void wait_for_input(int fd) { wait({.until_us = std::nullopt, .watch_fd = fd}); }
  // Long work's turn to let the display do what is due; true on the break key.
  bool serve() {
    had_screen();
    return host.serve();
  }

  // For a poll that would idle (kbhit with no key): whether it answers at
  // once, as DOS did, because the program changed something the display
  // could show (a cell, an attribute, the cursor, a palette register, the
  // DAC) since the display last had the screen, at the latest wait or poll.
  // Idling then would hold a passing state (a palette ramp's last step) on
  // the display for a tick. The screen polled counts as had; and a program
  // that changes it between all its polls still gives the display (keys,
  // signals, frames) a turn after a run of such answers.
  bool poll_answers_at_once() {
    if (vga == last_shown_ || at_once_in_a_row_ >= kAtOnceAnswersInARow) return false;
    last_shown_ = vga;
    ++at_once_in_a_row_;
    return true;
  }

  void bell() {
    if (trace != nullptr) ++trace->bells;
    host.bell();
  }

 private:
  // The longest run of answers at once: enough for any run of changes
  // between waits a program makes to draw one picture, and few enough that
  // one that never stops changing the screen (and so never waits) still
  // lets keys, signals and the clock in within a tick.
  static constexpr int kAtOnceAnswersInARow = 1000;

  std::uint64_t after_ms(std::uint32_t ms) { return host.now_us() + static_cast<std::uint64_t>(ms) * 1000; }
  void had_screen() {
    last_shown_ = vga;
    at_once_in_a_row_ = 0;
  }
  bool wait(const Wait& w) {
    had_screen();
    return host.wait(w);
  }

  VgaText last_shown_;  // the screen as the display last had it
  int at_once_in_a_row_ = 0;
};

}  // namespace platform::machine
