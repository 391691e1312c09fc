// The headless machine for tests: a virtual clock, keys scheduled at virtual
// times, and a trace of what the machine saw. A 1000 ms delay costs nothing.
//
// Time moves only when the program waits: delay advances the clock by its
// length, getch to the next scheduled key, and kbhit (with nothing waiting)
// to the next timer tick or to the next key, whichever comes first. When the
// program waits for a key and the script has none left, or when the clock
// reaches the stop time, the run ends (DisplayEnded with no signal) and the
// test inspects the state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display.h"
#include "platform/machine/host.h"
#include "platform/machine/trace.h"

namespace platform::headless {

// The virtual time one call to serve stands for: one of TYPE's blocks of
// 16 KiB, so TYPE goes at 16 MiB a second of virtual time. That is fast
// enough for any piece of a pack to be whole in the display frame after its
// Enter, as on the terminal, and slower than the console driver really draws
// here (about 300 MB a second), so that a scripted run never costs much more
// real time than the virtual time its script lets pass.
inline constexpr std::uint64_t kServedWorkMicros = 1000;

class HeadlessHost : public display::Display {
 public:
  explicit HeadlessHost(machine::WallClock start = machine::WallClock{1995, 1, 5, 9, 5, 7, 0}) : start_(start) {}

  // Schedules a key at `ms` virtual milliseconds from the start.
  void key_at(std::uint64_t ms, machine::Key key) { key_at_us(ms * 1000, key); }
  void key_at_us(std::uint64_t us, machine::Key key);
  // Schedules one key per byte of `text` (code page 437), all at `ms`.
  void type_at(std::uint64_t ms, std::string_view text);
  // Schedules what typing the UTF-8 `text` gives, all at `ms`: a control byte
  // (Tab, Enter, Ctrl-A) is its key, a character its code page 437 byte, or a
  // refused character when it has none or that byte is a control code.
  void type_utf8_at(std::uint64_t ms, std::string_view text);
  // Ends the run when the clock reaches `ms`.
  void stop_at(std::uint64_t ms) { stop_us_ = ms * 1000; }
  void stop_at_us(std::uint64_t us) { stop_us_ = us; }

  // Called each time the program waits, with the screen as it stands then:
  // the headless counterpart of a frame shown on the display.
  std::function<void(const machine::VgaText&, std::uint64_t t_us)> on_frame;

  std::uint64_t now_us() override { return now_us_; }
  machine::WallClock local_time() override;
  // Ctrl-C typed while work goes on: the `serve`-th call to serve (from 1)
  // reports the break key.
  void break_while_working(int serve) { serves_to_break_ = serve; }
  // How many frames carried the bell (the machine's trace counts the rings).
  int bells_shown() const { return bells_shown_; }

  bool keys_left() const { return next_key_ < keys_.size(); }

 private:
  // The display's primitives on the virtual clock. A frame is the screen
  // handed to on_frame. Blocking moves the clock to the end of the wait: its
  // deadline, the next key when a key ends it, a Ctrl-C due before either
  // (the break key ends any wait); a watched descriptor is the test's own,
  // filled before the run, and ends the wait at once. A wait that nothing
  // will end ends the run (at the stop time, if one is set). The keys due
  // go into the keyboard up to a Ctrl-C, which is the break key, as typed on
  // a terminal: never queued, the keys after it left for their time.
  void present(bool paced) override;
  std::optional<std::uint64_t> next_wake(std::uint64_t) override { return std::nullopt; }
  bool block(const machine::Wait& wait, std::optional<std::uint64_t> until_us) override;
  bool take_input() override;
  // Long work (TYPE) takes virtual time as it goes: each turn stands for one
  // block of it and moves the clock on by kServedWorkMicros (to a Ctrl-C due
  // sooner), showing the screen and ending the run at the stop time, so that
  // a piece that never ends cannot hold a script for ever. A break scheduled
  // with break_while_working is reported too.
  void work_turn() override;

  struct Scheduled {
    std::uint64_t t_us;
    machine::Key key;
  };
  // Moves the clock to `t_us`, or to the stop time and the end of the run.
  void advance_to(std::uint64_t t_us);
  // When the next Ctrl-C is due, if one is.
  std::optional<std::uint64_t> next_break_us() const;

  machine::WallClock start_;
  std::uint64_t now_us_ = 0;
  std::optional<std::uint64_t> stop_us_;
  std::vector<Scheduled> keys_;  // sorted by time, stable
  std::size_t next_key_ = 0;
  int serves_to_break_ = 0;  // counts down to the serve call that reports the break
  bool break_due_ = false;   // the break scheduled with break_while_working came
  int bells_shown_ = 0;
};

}  // namespace platform::headless
