// The emulated PC: the hardware that outlives any program run on it, the
// VGA, the keyboard and conventional memory, and the display it is shown on.
// What DOS keeps for one run is a Process (platform/dos/process.h); tests
// build machines of their own.
#pragma once

#include <cstdint>
#include <optional>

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
  // The program polled for a key (kbhit) and none is waiting: until the next
  // timer tick, when what the program reads can change next, or a key (or a
  // refused character) first. A polling loop that has changed nothing on the
  // screen through a whole second of ticks but at the turns of the BIOS
  // second (a clock) is idle, as the DOS multitaskers judged a program that
  // polls the keyboard: its polls then sleep through the second's ticks to
  // its turn, when the time it reads next changes (waking once on the way,
  // at the last tick), or until a key or a signal first.
  // Any other change of the screen, any key and any other wait end that.
  void idle_poll();
  // Until a key or a refused character is in the keyboard queue.
  void wait_for_key() { busy_wait({.until_us = std::nullopt, .for_key = true}); }
  // Lets `ms` milliseconds pass; keys typed meanwhile stay in the queue.
  void sleep(std::uint32_t ms) { busy_wait({.until_us = after_ms(ms)}); }
  // Until the next vertical retrace, as the video BIOS waits for it before
  // it writes the DAC; keys typed meanwhile stay in the queue.
  void wait_for_retrace() { busy_wait({.until_us = next_retrace_us(host.now_us())}); }
  // For work that waits on a pace of its own (TYPE at a line speed): as
  // sleep, but the break key cuts it short and is returned (true) rather
  // than ending the program.
  bool sleep_unless_break(std::uint32_t ms) { return busy_wait({.until_us = after_ms(ms), .break_returns = true}); }
  // Until `fd` is readable (or at its end): keys, frames and signals served
  // meanwhile.
  void wait_for_input(int fd) { busy_wait({.until_us = std::nullopt, .watch_fd = fd}); }
  // Long work's turn to let the display do what is due; true on the break key.
  bool serve() {
    had_screen();
    quiet_since_us_.reset();
    return host.serve();
  }
  // A key was there for a poll: the loop is not idle.
  void key_polled() { quiet_since_us_.reset(); }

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
  // Every wait but an idle poll's: the program is not (only) polling.
  bool busy_wait(const Wait& w) {
    quiet_since_us_.reset();
    return wait(w);
  }

  VgaText last_shown_;  // the screen as the display last had it
  int at_once_in_a_row_ = 0;
  // The idle polls' watch: the screen and the BIOS second at the latest one,
  // and since when the screen has changed only at the second's turns (none:
  // the program did something else since).
  VgaText polled_screen_;
  int polled_second_ = -1;
  std::optional<std::uint64_t> quiet_since_us_;
};

}  // namespace platform::machine
