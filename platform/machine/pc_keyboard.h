// The PC keyboard: its keys (US layout), the keystroke each gives with Shift,
// Ctrl and Alt as the BIOS reports it, and the names a script writes for
// them. Every front end (the terminal's decoder, the window, the web page,
// a script) turns what it receives into these keys, so that one table says
// what a key gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/machine/keyboard.h"

namespace platform::machine {

// clang-format off
enum class PcKey : std::uint8_t {
  // The typing keys, named by what they type without Shift.
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Minus, Equals, LeftBracket, RightBracket, Semicolon, Apostrophe, Grave, Backslash, Comma, Period, Slash,
  Space, Enter, Esc, Tab, Backspace,
  // The grey keys beside the typing block.
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // The numeric keypad.
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadPlus, KeypadMinus, KeypadStar, KeypadSlash, KeypadEnter,
};
// clang-format on
inline constexpr int kPcKeyCount = static_cast<int>(PcKey::KeypadEnter) + 1;

struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
  bool caps_lock = false;  // Shift for the letters
  bool num_lock = false;   // the keypad's digits rather than its cursor keys
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyPress {
  PcKey key{};
  Modifiers mods;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// The keystroke a key gives with these modifiers, as a DOS program reads it
// (a grey key's E0h lead byte already turned into 00h). Alt wins over Ctrl
// and Ctrl over Shift, as in the BIOS. Nothing where the BIOS gives nothing
// (Ctrl-1, Alt with a keypad digit, which composes a character instead).
std::optional<Key> keystroke(PcKey key, Modifiers mods = {});
inline std::optional<Key> keystroke(KeyPress press) { return keystroke(press.key, press.mods); }

// The key that types ASCII character `c` (Shift set for the shifted ones).
std::optional<KeyPress> key_typing(char32_t c);
// The scan code of the key that types ASCII `c`, or 0: what a typed
// character carries when it came without its key (a terminal, a layout).
std::uint8_t scan_code_typing(char32_t c);

// A character a keyboard layout typed (é on a French layout) as its
// keystroke: code page 437, with the scan code of the key that types it for
// ASCII. Nothing for a character code page 437 lacks, or whose code is a
// control code (♥ is 03h): only a key makes a control code.
std::optional<Key> typed_character(char32_t c);

// A key as a script names it: Enter Esc Space Tab Backspace Up Down Left
// Right Home End PgUp PgDn Ins Del F1..F12, Keypad0..Keypad9 Keypad. Keypad+
// Keypad- Keypad* Keypad/ KeypadEnter, or a single ASCII character for the key
// that types it; with any of the prefixes Shift- Ctrl- Alt- (Alt-F1, Ctrl-C).
// Names and prefixes in any letter case; a single character as written.
std::optional<KeyPress> key_named(std::string_view name);

// The keystroke a name gives; besides the names above, a single character of
// code page 437 written in UTF-8 (é) is that character, as typed_character
// gives it.
std::optional<Key> keystroke_named(std::string_view name);

}  // namespace platform::machine
