// The seam between the emulated machine and its display: what the machine
// needs from the world it runs in. A display (the real terminal, the headless
// test machine, a window, a web page) sees only the VGA state it shows, the
// keyboard it fills and its own clock; it never sees the running program.
//
// A display implements five calls: its clock (now_us), the local time
// (local_time), one wait (wait), a turn for long work (serve) and the bell
// (bell); one more, program_ended, only if it must hold the last screen
// itself. The screen it shows and the keyboard it fills are handed to it once,
// when the machine is made on it (attach). The waits the machine's users know
// (a key, a tick, a delay, a paced line, piped input) are thin wrappers over
// the one wait in Machine (platform/machine/machine.h); one runner
// (platform/runner/run_on_host.h) runs a program on any display and catches
// DisplayEnded, the one way a display ends a run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/machine/keyboard.h"
#include "platform/machine/refresh.h"
#include "platform/machine/vga.h"

namespace platform::machine {

// The local date and time of the world the machine runs in, to the
// microsecond; what DOS reports of it goes through the BIOS timer's ticks
// (platform/machine/bios_timer.h).
struct WallClock {
  int year = 1995, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, microseconds = 0;
};

// Thrown from a wait (or from serve) when the display ends the run: with the
// signal that ends the process (Ctrl-C typed is SIGINT on every display, a
// closed window or a terminal gone is SIGHUP, and the terminal's own signals
// are themselves), or with none (0) when the run is merely stopped, as a
// script that has run out stops it. The runner catches it.
struct DisplayEnded {
  int sig = 0;
};

// What ends one wait. Whatever else it asks for, a wait shows the screen as
// it stands (a frame is never held back while the program waits), sends
// frames as they fall due, moves keys that arrive into the keyboard and acts
// on signals. With nothing set it lasts until the display ends the run.
struct Wait {
  // The wait ends at this time of the host's clock (now_us); none: no
  // deadline.
  std::optional<std::uint64_t> until_us;
  // It ends as soon as a key (or a refused character) is in the queue.
  bool for_key = false;
  // The break key (Ctrl-C) ends only the wait, and wait returns true; else
  // it ends the run (DisplayEnded{SIGINT}).
  bool break_returns = false;
  // It ends when this descriptor is readable, or at its end or error (piped
  // line input); -1: none. Only displays with descriptors watch one.
  int watch_fd = -1;
};

class Host {
 public:
  virtual ~Host() = default;

  // The screen to show and the keyboard to fill, from now on: once, by the
  // machine made on this host, before any wait.
  void attach(const VgaText& screen, Keyboard& keyboard) {
    screen_ = &screen;
    keyboard_ = &keyboard;
  }

  // Monotonic time in microseconds; delays and frames are measured on it.
  virtual std::uint64_t now_us() = 0;
  // The local time now, read at the same moment as now_us would be.
  virtual WallClock local_time() = 0;

  // Waits as `wait` says (see Wait). Returns true when the break key ended
  // it, which only a wait with break_returns does.
  virtual bool wait(const Wait& wait) = 0;

  // For work that runs long without a wait of its own (TYPE between its
  // blocks): does what the display has due without waiting, the screen shown
  // at the display's pace, keys that came moved into the keyboard, signals
  // acted on. Returns true when the break key was typed: the caller stops
  // what it runs.
  virtual bool serve() = 0;

  // Rung with the next frame.
  virtual void bell() = 0;

  // The program has ended (by itself, not by a signal or a closed display)
  // with the screen as it left it: the display keeps showing it for as long
  // as a person should see it. A terminal leaves it on the terminal anyway; a
  // window, which goes with the process, holds it until a key, a click or
  // its closing.
  virtual void program_ended() {}

  // Set by the runner while a program that reads a pack runs: a pack the
  // display was given (a zip dropped on the window; on the web page a link,
  // a pick or a drop), by its path, taken as the pack from the next piece on.
  // Returns what is wrong with it, or an empty string.
  std::function<std::string(const std::string& path)> pack_given;

 protected:
  const VgaText& screen() const { return *screen_; }
  Keyboard& keyboard() { return *keyboard_; }
  bool attached() const { return screen_ != nullptr; }

 private:
  const VgaText* screen_ = nullptr;
  Keyboard* keyboard_ = nullptr;
};

}  // namespace platform::machine
