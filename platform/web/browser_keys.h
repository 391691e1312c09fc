// A browser's key events as the keystrokes a PC keyboard gives. The physical
// key (KeyboardEvent.code) names the PC key, and the one PC keyboard table
// says what it gives with Shift, Ctrl and Alt; a character the layout makes
// (KeyboardEvent.key: "a", "é", "@" through AltGr) is typed as that character
// of code page 437, as the terminal's decoder maps typed text.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/machine/keyboard.h"
#include "platform/machine/pc_keyboard.h"

namespace platform::web {

struct BrowserKeyEvent {
  std::string_view code;  // the physical key: "KeyA", "ArrowUp", "Numpad8"
  std::string_view key;   // what it means on the layout: "a", "é", "ArrowUp", "Dead"
  bool shift = false, ctrl = false, alt = false;
};

// The PC key at the place of `code` on the keyboard, if the PC has one there.
std::optional<machine::PcKey> pc_key_at(std::string_view code);

// The keystroke the event gives, or nothing (a modifier alone, a dead key, a
// key the PC does not have): the page leaves the events that give nothing to
// the browser. A character that code page 437 lacks, or whose code is a
// control code, is a refused character, which line input answers with the
// bell.
std::optional<machine::Key> browser_keystroke(const BrowserKeyEvent& event);

// Text the page was given without a key press (a phone's keyboard, an input
// method, a paste) as the keystrokes that type it: each character as the
// layout's characters are typed (a refused character where code page 437
// has none), a line break (LF, CR or CR LF) as Enter, a tab as Tab; other
// control characters are refused characters too.
std::vector<machine::Key> browser_text(std::string_view utf8);

}  // namespace platform::web
