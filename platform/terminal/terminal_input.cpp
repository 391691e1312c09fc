#include "platform/terminal/terminal_input.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/text/ascii.h"

namespace platform::terminal {

namespace {

using text::ascii::kCtrlC;
using text::ascii::kCtrlZ;

}  // namespace

void TerminalInput::handle_signals() {
  for (int sig : signals_->take()) {
    switch (sig) {
      case SIGWINCH:
        terminal_.resized();
        break;
      case SIGTSTP:
        suspend_or_hold();
        break;
      case SIGCONT:
        // Continued after a stop we did not make ourselves.
        terminal_.resumed();
        break;
      default:
        if (!holding_) throw machine::DisplayEnded{sig};
        if (held_end_ == 0) held_end_ = sig;
        break;
    }
  }
}

bool TerminalInput::release_stops() {
  int end = std::exchange(held_end_, 0);
  bool suspend = std::exchange(held_suspend_, false);
  if (end != 0) throw machine::DisplayEnded{end};
  if (suspend) terminal_.suspend();
  return suspend;
}

void TerminalInput::push_keys(machine::Keyboard& keyboard) {
  bool suspended = false;  // several Ctrl-Z in one read stop the program once
  for (const machine::Key& k : keys_) {
    // Raw mode delivers the terminal's break and suspend keys as bytes.
    if (k.ascii == kCtrlC) {
      break_typed_ = true;
      break;
    }
    // Ctrl-Z stops the program, as the terminal's own key would, except in
    // line input, where it is DOS's end of input.
    if (k.ascii == kCtrlZ && signals_->stop_allowed() && !keyboard.reading_line()) {
      if (!suspended) suspend_or_hold();
      suspended = true;
      continue;
    }
    // While the screen cannot be shown, a key would act on what nobody has
    // seen (a title dismissed, a piece opened, an answer typed blind).
    if (!terminal_.fits()) continue;
    keyboard.push(k);
  }
  keys_.clear();
}

void TerminalInput::read_keys(machine::Keyboard& keyboard, std::uint64_t now_us) {
  std::uint8_t buf[4096];
  ssize_t n = read(terminal_.tty_fd(), buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
    throw machine::DisplayEnded{SIGHUP};  // the terminal is gone
  if (n > 0) decoder_.feed(buf, static_cast<std::size_t>(n), now_us, keys_);
  push_keys(keyboard);
}

bool TerminalInput::read_answers(std::uint64_t now_us) {
  std::uint8_t buf[4096];
  ssize_t n = read(terminal_.tty_fd(), buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
  if (n > 0) decoder_.feed(buf, static_cast<std::size_t>(n), now_us, keys_);
  return true;
}

void TerminalInput::expire(machine::Keyboard& keyboard, std::uint64_t now_us) {
  decoder_.expire(now_us, keys_);
  push_keys(keyboard);
}

}  // namespace platform::terminal
