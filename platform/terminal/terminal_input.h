// The input side of the terminal: typed bytes decoded into keys for the
// keyboard, and the signals that end, stop, resume or resize the program. It
// never waits: the host's wait watches its descriptors and hands it what
// became readable.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"

namespace platform::terminal {

class TerminalInput {
 public:
  // Keys come from `terminal`.
  explicit TerminalInput(Terminal& terminal) : terminal_(terminal) {}

  // Signals are caught from start to stop.
  void start() { signals_.emplace(); }
  void stop() { signals_.reset(); }
  int signal_fd() const { return signals_->fd(); }

  // Acts on the signals that arrived: a resize or a stop is the terminal's;
  // any other ends the run (DisplayEnded with that signal).
  void handle_signals();
  // While held, a stop (SIGTSTP, Ctrl-Z) and a signal that ends the run are
  // kept for release() instead of acted on: a frame is going out and is to
  // be cut only where the terminal is between two strings.
  void hold_stops(bool hold) { holding_ = hold; }
  bool stop_held() const { return held_end_ != 0 || held_suspend_; }
  // Acts on what was held: an end throws DisplayEnded, a stop suspends
  // (true); false when nothing was held.
  bool release_stops();
  // Reads what the terminal has for us into `keyboard` at `now_us`; a
  // terminal gone ends the run as a hang-up (DisplayEnded{SIGHUP}).
  void read_keys(machine::Keyboard& keyboard, std::uint64_t now_us);
  // Reads what the terminal has for us at `now_us` without a keyboard to put
  // keys in (the answers to the start's queries): keys wait for the next
  // read. False when the terminal is gone, which the next read tells.
  bool read_answers(std::uint64_t now_us);
  // The terminal's answers decoded since the last call.
  std::vector<TerminalReport> take_reports() { return decoder_.take_reports(); }
  // A lone Esc whose time is up goes into `keyboard` as a key.
  void expire(machine::Keyboard& keyboard, std::uint64_t now_us);
  // Whether the break key (Ctrl-C) came since the last call. What was typed
  // after it in the same read is dropped.
  bool take_break() { return std::exchange(break_typed_, false); }
  bool break_typed() const { return break_typed_; }
  // When a lone Esc falls due, if one is waiting.
  std::optional<std::uint64_t> deadline() const { return decoder_.deadline(); }
  // Answers to our queries are to come, until the last of them or `until_us`.
  void expect_answers(std::uint64_t until_us) { decoder_.expect_answers(until_us); }
  // The character set the terminal types in.
  void set_charset(const TerminalCharset& charset) { decoder_.set_charset(charset); }

 private:
  // A stop (Ctrl-Z, SIGTSTP): held while a frame goes out, else now.
  void suspend_or_hold() {
    if (holding_)
      held_suspend_ = true;
    else
      terminal_.suspend();
  }
  void push_keys(machine::Keyboard& keyboard);

  Terminal& terminal_;
  InputDecoder decoder_;
  std::optional<SignalPipe> signals_;
  std::vector<machine::Key> keys_;
  bool break_typed_ = false;
  bool holding_ = false;
  int held_end_ = 0;  // the first signal that ends the run, while held
  bool held_suspend_ = false;
};

}  // namespace platform::terminal
