// A window's keyboard: SDL's key events and typed text to DOS keystrokes.
//
// Keys that type a character wait for SDL's text input, so that a layout's
// characters (é, ü, AltGr's @) arrive as the layout makes them; every other
// key, and any key with Ctrl or Alt, gives its keystroke from the PC
// keyboard's table by its position, as a PC keyboard does. Alt with keypad
// digits composes a character code, released with Alt. Alt-Enter is the
// window's own: it toggles full screen and never reaches the program.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard.h"
#include "platform/machine/pc_keyboard.h"

namespace platform::window {

// The PC key at an SDL scan code's position, if the PC keyboard has it.
std::optional<machine::PcKey> pc_key_at(SDL_Scancode code);
// SDL's modifier state as the PC keyboard's.
machine::Modifiers modifiers_of(std::uint16_t sdl_mod);

class WindowKeyboard {
 public:
  enum class Command { none, toggle_full_screen };

  // A key went down (`repeat` for the keyboard's own repeat). Appends the
  // keystrokes it gives.
  Command key_down(SDL_Scancode code, std::uint16_t sdl_mod, bool repeat, std::vector<machine::Key>& keys);
  void key_up(SDL_Scancode code, std::vector<machine::Key>& keys);
  // Text that SDL's text input made (UTF-8): the text of the key that went
  // down last, which SDL gives right after it, or an input method's (which
  // comes with no key of its own, since the input method took the keys).
  void text(std::string_view utf8, std::vector<machine::Key>& keys);
  // Called when the events at hand have been read: a key still waiting to
  // learn whether it typed text gives its own keystroke now, and a key's
  // leftover text can no longer come (what comes later is an input
  // method's).
  void events_done(std::vector<machine::Key>& keys);
  // The window lost the keyboard: nothing half-typed carries over.
  void focus_lost();

 private:
  enum class Text {
    take,    // the key types what the text says
    drop,    // the key gave its keystroke already; its text, until a key goes up, is a leftover
    decide,  // right Alt: AltGr if the text is not the key's own character
  };
  void settle(std::vector<machine::Key>& keys);

  Text text_ = Text::take;
  machine::PcKey last_key_{};
  std::optional<machine::Key> waiting_;  // right Alt's keystroke, until its text (or none) comes
  std::optional<unsigned> composed_;     // Alt + keypad digits so far
};

}  // namespace platform::window
