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

class HeadlessHost : public machine::Host {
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
  // Moves the clock to the end of the wait: its deadline, or the next key
  // when a key ends it. A watched descriptor is the test's own, filled
  // before the run: the wait ends at once. A wait with a deadline that lets
  // the break key end it (TYPE at a line speed) takes a Ctrl-C due within it
  // as the break key, as typed on a terminal: the wait ends there and the
  // key is not queued for the program; a break scheduled with
  // break_while_working is reported too.
  bool wait(const machine::Wait& wait) override;
  // Long work (TYPE) takes virtual time as it goes: each call to serve stands
  // for one block of it and moves the clock on by kServedWorkMicros, showing
  // the screen, delivering the keys due and ending the run at the stop time,
  // so that a piece that never ends cannot hold a script for ever. A Ctrl-C
  // due by then is the break key, as typed on a terminal: reported, not
  // queued. A break scheduled with break_while_working is reported too.
  bool serve() override;
  // Ctrl-C typed while work goes on: the `serve`-th call to serve (from 1)
  // reports the break key.
  void break_while_working(int serve) { serves_to_break_ = serve; }
  void bell() override {}  // counted in the trace by the machine

  bool keys_left() const { return next_key_ < keys_.size(); }

 private:
  struct Scheduled {
    std::uint64_t t_us;
    machine::Key key;
  };
  void deliver();
  // Moves the clock to `t_us`, or to the stop time and the end of the run.
  void advance_to(std::uint64_t t_us);
  // Lets time pass to `until_us` unless a Ctrl-C is due first: then the clock
  // stops at it and it is taken as the break key, the keys before it queued.
  bool pass_unless_break(std::uint64_t until_us);

  machine::WallClock start_;
  std::uint64_t now_us_ = 0;
  std::optional<std::uint64_t> stop_us_;
  std::vector<Scheduled> keys_;  // sorted by time, stable
  std::size_t next_key_ = 0;
  int serves_to_break_ = 0;  // counts down to the serve call that reports the break
};

// Civil date arithmetic: `start` moved on by `micros` microseconds.
machine::WallClock add_micros(const machine::WallClock& start, std::uint64_t micros);

}  // namespace platform::headless
