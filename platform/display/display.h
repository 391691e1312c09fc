// What a wait means, written once for every display (the terminal, the
// window, the web page, the headless machine): Host::wait and Host::serve in
// terms of a few primitives each display supplies. A display only blocks
// (until a deadline, its input or a watched descriptor), takes its input into
// the keyboard and draws what changed; when a wait ends, what the break key
// does and when frames and the bell go out are decided here, so that every
// display treats a key, Ctrl-C and a deadline alike.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/display/frame_pacer.h"
#include "platform/machine/host.h"

namespace platform::display {

class Display : public machine::Host {
 public:
  // A wait shows the screen as it stands, then blocks until it is over:
  // its deadline passed, a key in the queue (for_key), the watched
  // descriptor readable or at its end. Frames go out as they fall due
  // meanwhile (a frame held back by the pace, a blink's turn). The break key
  // (Ctrl-C) ends the wait, returning true, where the wait lets it
  // (break_returns); anywhere else it ends the run as Ctrl-C ends a program
  // on a terminal (DisplayEnded{SIGINT}).
  bool wait(const machine::Wait& wait) final;
  // Long work's turn (TYPE between its blocks): the display does what it has
  // due without waiting. Returns true when the break key came: the work
  // stops, the run goes on.
  bool serve() final;
  // Rung with the next frame, however many rings come before it.
  void bell() final { pacer_.ring(); }

 protected:
  // The display's primitives.

  // Draws what changed since the last frame (at the pace when `paced`) and
  // rings the bell the frame carries.
  virtual void present(bool paced) = 0;
  // When the display must wake by itself after `now_us` (a frame held back
  // by the pace, a blink or cursor turn of what it shows, an Esc's timeout,
  // the end of a flash), if ever.
  virtual std::optional<std::uint64_t> next_wake(std::uint64_t now_us) = 0;
  // Blocks until `until_us` (none: no deadline), the display's own input or
  // `wait`'s watched descriptor, whichever comes first, reading what came.
  // True when the wait is over for the display's own reason: the watched
  // descriptor is ready, or the display cannot wait any more.
  virtual bool block(const machine::Wait& wait, std::optional<std::uint64_t> until_us) = 0;
  // Moves what came into the keyboard. True when the break key was among it:
  // it, and what came after it at once, never reach the keyboard.
  virtual bool take_input() = 0;
  // Long work's turn: a frame at the display's pace for work, and the input
  // read without waiting.
  virtual void work_turn() = 0;
  // Whether a wait for a key is over without one (the window's click on the
  // last screen).
  virtual bool key_wait_dismissed() { return false; }

  FramePacer& pacer() { return pacer_; }
  const FramePacer& pacer() const { return pacer_; }

 private:
  bool key_came(const machine::Wait& wait);
  bool deadline_passed(const machine::Wait& wait);

  FramePacer pacer_;
};

}  // namespace platform::display
