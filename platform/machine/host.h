// The seam between the emulated machine and its display: what the machine
// needs from the world it runs in. A display (the real terminal, the headless
// test machine, a window, a web page) sees only the VGA state it shows, the
// keyboard it fills and its own clock; it never sees the running program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/keyboard.h"
#include "platform/machine/refresh.h"
#include "platform/machine/vga.h"

namespace platform {

// The local date and time of the world the machine runs in, to the
// microsecond; what DOS reports of it goes through the BIOS timer's ticks
// (platform/machine/bios_timer.h).
struct WallClock {
  int year = 1995, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, microseconds = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Monotonic time in microseconds; delays and frames are measured on it.
  virtual std::uint64_t now_us() = 0;
  // The local time now, read at the same moment as now_us would be.
  virtual WallClock local_time() = 0;

  // Each wait below shows `screen` as it stands (a frame is never held back
  // while the program waits) and moves keys that arrive into `keyboard`.
  //
  // The program asked for a key and none is waiting: wait until `until_us`
  // (the next timer tick, when what the program reads can change next),
  // returning early when a key (or a refused character) comes. Frames go
  // out meanwhile as they fall due.
  virtual void idle_until(const VgaText& screen, Keyboard& keyboard, std::uint64_t until_us) = 0;
  // Blocks until a key or a refused character is in the keyboard queue.
  virtual void wait_for_key(const VgaText& screen, Keyboard& keyboard) = 0;
  // Lets `ms` milliseconds pass; keys typed meanwhile stay in the queue.
  virtual void sleep(const VgaText& screen, Keyboard& keyboard, std::uint32_t ms) = 0;

  // For work that runs long without a wait of its own (TYPE between its
  // blocks): does what the display has due without waiting, the screen shown
  // at the display's pace, keys that came moved into `keyboard`, signals
  // acted on. Returns true when the break key (Ctrl-C) was typed: the caller
  // stops what it runs. In the waits above the break key ends the program.
  virtual bool serve(const VgaText& screen, Keyboard& keyboard) = 0;

  // For work that waits on a pace of its own (TYPE at a line speed): lets
  // `ms` milliseconds pass as sleep does, but the break key cuts it short and
  // is returned (true) rather than ending the program. The terminal and the
  // window do so; this fallback, for a display whose waits always end the
  // program on the break key (the web page, which runs without a line
  // speed), lets it end the program there.
  virtual bool sleep_unless_break(const VgaText& screen, Keyboard& keyboard, std::uint32_t ms) {
    sleep(screen, keyboard, ms);
    return serve(screen, keyboard);
  }

  // Rung with the next frame.
  virtual void bell() = 0;

  // Line input from standard input when that is not the keyboard, so that
  // answers can be piped in. When `line_input_is_piped()`, `gets` takes its
  // lines from `read_piped_line` (without the line end; nullopt once the
  // stream has ended) instead of from keys; it waits as the calls above do.
  virtual bool line_input_is_piped() const { return false; }
  virtual std::optional<std::string> read_piped_line(const VgaText&, Keyboard&) { return std::nullopt; }
};

}  // namespace platform
