#include "platform/display/display.h"

#include <signal.h>

#include <algorithm>

namespace platform::display {

namespace {

// The break key: the wait's to return where it lets it, else the end of the
// run, as Ctrl-C ends a program on a terminal.
bool break_key(const machine::Wait& w) {
  if (!w.break_returns) throw machine::DisplayEnded{SIGINT};
  return true;
}

}  // namespace

bool Display::key_came(const machine::Wait& w) { return w.for_key && (keyboard().has_input() || key_wait_dismissed()); }

bool Display::deadline_passed(const machine::Wait& w) { return w.until_us && now_us() >= *w.until_us; }

bool Display::wait(const machine::Wait& w) {
  bool display_ended_it = false;
  for (bool woken = false;; woken = true) {
    if (take_input()) return break_key(w);
    bool over = display_ended_it || key_came(w) || deadline_passed(w);
    // Woken at its end, the wait shows nothing new: the screen is as it was
    // when the wait began, and what fell due meanwhile woke it earlier.
    if (over && woken) return false;
    present(true);
    if (take_input()) return break_key(w);  // typed while the frame went out
    if (over || key_came(w) || deadline_passed(w)) return false;
    // Asleep until the first thing that needs the display: the end of the
    // wait, or what the display itself has due.
    std::optional<std::uint64_t> until = w.until_us;
    if (std::optional<std::uint64_t> due = next_wake(now_us())) until = until ? std::min(*until, *due) : *due;
    display_ended_it = block(w, until);
  }
}

bool Display::serve() {
  work_turn();
  return take_input();
}

}  // namespace platform::display
