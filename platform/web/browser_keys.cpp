#include "platform/web/browser_keys.h"

#include <cstdint>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace platform::web {

namespace {

using P = machine::PcKey;

struct CodeKey {
  std::string_view code;
  machine::PcKey key;
};

// KeyboardEvent.code names the keys by their place on a US keyboard, as the
// PC keys are named; the left and right modifiers, the Windows keys and the
// media keys have no PC key that gives a keystroke of their own.
// clang-format off
constexpr CodeKey kCodes[] = {
    {"KeyA", P::A}, {"KeyB", P::B}, {"KeyC", P::C}, {"KeyD", P::D}, {"KeyE", P::E}, {"KeyF", P::F},
    {"KeyG", P::G}, {"KeyH", P::H}, {"KeyI", P::I}, {"KeyJ", P::J}, {"KeyK", P::K}, {"KeyL", P::L},
    {"KeyM", P::M}, {"KeyN", P::N}, {"KeyO", P::O}, {"KeyP", P::P}, {"KeyQ", P::Q}, {"KeyR", P::R},
    {"KeyS", P::S}, {"KeyT", P::T}, {"KeyU", P::U}, {"KeyV", P::V}, {"KeyW", P::W}, {"KeyX", P::X},
    {"KeyY", P::Y}, {"KeyZ", P::Z},
    {"Digit1", P::Digit1}, {"Digit2", P::Digit2}, {"Digit3", P::Digit3}, {"Digit4", P::Digit4},
    {"Digit5", P::Digit5}, {"Digit6", P::Digit6}, {"Digit7", P::Digit7}, {"Digit8", P::Digit8},
    {"Digit9", P::Digit9}, {"Digit0", P::Digit0},
    {"Minus", P::Minus}, {"Equal", P::Equals}, {"BracketLeft", P::LeftBracket},
    {"BracketRight", P::RightBracket}, {"Semicolon", P::Semicolon}, {"Quote", P::Apostrophe},
    {"Backquote", P::Grave}, {"Backslash", P::Backslash}, {"Comma", P::Comma}, {"Period", P::Period},
    {"Slash", P::Slash}, {"Space", P::Space}, {"Enter", P::Enter}, {"Escape", P::Esc}, {"Tab", P::Tab},
    {"Backspace", P::Backspace},
    {"ArrowUp", P::Up}, {"ArrowDown", P::Down}, {"ArrowLeft", P::Left}, {"ArrowRight", P::Right},
    {"Home", P::Home}, {"End", P::End}, {"PageUp", P::PgUp}, {"PageDown", P::PgDn}, {"Insert", P::Ins},
    {"Delete", P::Del},
    {"F1", P::F1}, {"F2", P::F2}, {"F3", P::F3}, {"F4", P::F4}, {"F5", P::F5}, {"F6", P::F6},
    {"F7", P::F7}, {"F8", P::F8}, {"F9", P::F9}, {"F10", P::F10}, {"F11", P::F11}, {"F12", P::F12},
    {"Numpad0", P::Keypad0}, {"Numpad1", P::Keypad1}, {"Numpad2", P::Keypad2}, {"Numpad3", P::Keypad3},
    {"Numpad4", P::Keypad4}, {"Numpad5", P::Keypad5}, {"Numpad6", P::Keypad6}, {"Numpad7", P::Keypad7},
    {"Numpad8", P::Keypad8}, {"Numpad9", P::Keypad9}, {"NumpadDecimal", P::KeypadPeriod},
    {"NumpadAdd", P::KeypadPlus}, {"NumpadSubtract", P::KeypadMinus}, {"NumpadMultiply", P::KeypadStar},
    {"NumpadDivide", P::KeypadSlash}, {"NumpadEnter", P::KeypadEnter},
};
// clang-format on

constexpr bool is_keypad_digit(machine::PcKey k) { return k >= P::Keypad0 && k <= P::KeypadPeriod; }

// The one character `key` holds ("a", "é"), or nothing for a key's name
// ("ArrowUp", "Dead", "Unidentified") and for control characters.
std::optional<char32_t> single_character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t used = 0;
  char32_t c = text::utf8::decode(reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), used);
  if (used != key.size() || c == text::utf8::kReplacement || c < 0x20 || c == 0x7F) return std::nullopt;
  return c;
}

// Whether the PC key types `c` (with Shift or without).
bool types(machine::PcKey pc, bool shift, char32_t c) {
  std::optional<machine::Key> k = keystroke(pc, machine::Modifiers{.shift = shift});
  return k && k->ascii == c;
}

// A character the layout typed: the PC key's own keystroke where it types
// the same character (so 'a' carries its scan code), else the character of
// code page 437 alone, as the terminal's decoder gives it.
std::optional<machine::Key> typed(char32_t c, std::optional<machine::PcKey> pc, const machine::Modifiers& mods) {
  if (pc) {
    if (std::optional<machine::Key> k =
            keystroke(*pc, machine::Modifiers{.shift = mods.shift, .num_lock = mods.num_lock});
        k && k->ascii == c)
      return k;
  }
  if (c < 0x80) return machine::Key{static_cast<std::uint8_t>(c), machine::scan_code_typing(c)};
  int b = text::cp437::from_unicode(c);
  // None, or the picture of a control code (only a key makes those).
  if (b < 0x80) return machine::Key::refused_character();
  return machine::Key{static_cast<std::uint8_t>(b), 0};
}

}  // namespace

std::optional<machine::PcKey> pc_key_at(std::string_view code) {
  for (const CodeKey& k : kCodes)
    if (k.code == code) return k.key;
  return std::nullopt;
}

std::optional<machine::Key> browser_keystroke(const BrowserKeyEvent& event) {
  std::optional<char32_t> c = single_character(event.key);
  std::optional<machine::PcKey> pc = pc_key_at(event.code);
  // A phone's keyboard may send a key without its place ("Enter",
  // "Backspace"): the keys without a character are named as their places.
  if (!pc && !c) pc = pc_key_at(event.key);
  // The keypad's digit keys type digits with NumLock on, else move.
  machine::Modifiers mods{.shift = event.shift,
                          .ctrl = event.ctrl,
                          .alt = event.alt,
                          .num_lock = pc && is_keypad_digit(*pc) && c.has_value()};
  // A character typed plainly, or with AltGr (which some systems report as
  // Ctrl and Alt together: then the character is not the key's own), is what
  // the layout made of the key.
  if (c && !event.ctrl && !event.alt) return typed(*c, pc, mods);
  if (c && event.ctrl && event.alt && !(pc && types(*pc, event.shift, *c))) return typed(*c, pc, mods);
  if (!pc) return std::nullopt;
  if (event.key == "Dead" || event.key == "Process") return std::nullopt;  // a compose or input method at work
  return keystroke(*pc, mods);
}

std::vector<machine::Key> browser_text(std::string_view utf8) {
  std::vector<machine::Key> keys;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t used = 0;
    char32_t c = text::utf8::decode(bytes + at, utf8.size() - at, used);
    if (used == 0) c = text::utf8::kReplacement, used = utf8.size() - at;  // cut off at the end
    at += used;
    if (c == '\r' && at < utf8.size() && utf8[at] == '\n') continue;  // CR LF: one Enter, at the LF
    if (c == '\r' || c == '\n') {
      keys.push_back(*keystroke(machine::PcKey::Enter));
    } else if (c == '\t') {
      keys.push_back(*keystroke(machine::PcKey::Tab));
    } else {
      keys.push_back(machine::typed_character(c).value_or(machine::Key::refused_character()));
    }
  }
  return keys;
}

}  // namespace platform::web
