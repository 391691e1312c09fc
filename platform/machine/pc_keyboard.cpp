/*
 * Maps keys, characters and written names to BIOS keystrokes through one constant table, with no
 * state kept between calls. A name is reduced to a key and its modifiers by key_named, and
 * keystroke then picks one column of that key's row and splits the word into character and scan
 * code. Characters go the other way: key_typing searches the rows for the key that produces one,
 * and typed_character borrows that key's scan code. Rows are reached by the numeric value of
 * PcKey, so the table and the enum must change together. An empty optional means that no keystroke
 * or key results.
 */
#include "platform/machine/pc_keyboard.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/text/ascii.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace platform::machine {

namespace {

// What one key gives alone and with Shift, Ctrl, Alt: AX as INT 16h AH=10h
// returns it (scan code high, character low); 0 where the BIOS gives nothing.
struct KeyCodes {
  PcKey key;
  // Zero can stand for "nothing" because a real entry has a scan code in its high byte even when
  // its character is 00h: Ctrl-2 is 0300h, not 0.
  std::uint16_t normal, shift, ctrl, alt;
};

// A letter: the character, its capital, its control code, Alt alone.
constexpr KeyCodes letter(PcKey key, std::uint8_t scan) {
  auto ax = [scan](int al) { return static_cast<std::uint16_t>(scan << 8 | al); };
  // Relies on A to Z being consecutive in PcKey. For C with scan 2Eh, c is 63h, and the row
  // becomes 2E63h, 2E43h, 2E03h and 2E00h.
  int c = 'a' + static_cast<int>(key) - static_cast<int>(PcKey::A);
  return {key, ax(c), ax(c - 0x20), ax(c - 0x60), ax(0)};
}

// A function key F1-F10: four runs of consecutive scan codes.
constexpr KeyCodes function_key(int n) {
  // `n` counts from 1, hence the - 1; the character byte stays 00h. F3 gives 3D00h alone, 5600h
  // with Shift, 6000h with Ctrl and 6A00h with Alt.
  auto ax = [n](int first) { return static_cast<std::uint16_t>((first + n - 1) << 8); };
  return {static_cast<PcKey>(static_cast<int>(PcKey::F1) + n - 1), ax(0x3B), ax(0x54), ax(0x5E), ax(0x68)};
}

using P = PcKey;

// In the order of PcKey. The keypad's digit keys are listed with NumLock off:
// NumLock swaps their first two columns.
// clang-format off
constexpr KeyCodes kKeys[] = {
    letter(P::A, 0x1E), letter(P::B, 0x30), letter(P::C, 0x2E), letter(P::D, 0x20), letter(P::E, 0x12),
    letter(P::F, 0x21), letter(P::G, 0x22), letter(P::H, 0x23), letter(P::I, 0x17), letter(P::J, 0x24),
    letter(P::K, 0x25), letter(P::L, 0x26), letter(P::M, 0x32), letter(P::N, 0x31), letter(P::O, 0x18),
    letter(P::P, 0x19), letter(P::Q, 0x10), letter(P::R, 0x13), letter(P::S, 0x1F), letter(P::T, 0x14),
    letter(P::U, 0x16), letter(P::V, 0x2F), letter(P::W, 0x11), letter(P::X, 0x2D), letter(P::Y, 0x15),
    letter(P::Z, 0x2C),
    //                   normal  shift   ctrl    alt
    {P::Digit1,       0x0231, 0x0221, 0x0000, 0x7800},
    {P::Digit2,       0x0332, 0x0340, 0x0300, 0x7900},  // Ctrl-2 (Ctrl-@) is NUL
    {P::Digit3,       0x0433, 0x0423, 0x0000, 0x7A00},
    {P::Digit4,       0x0534, 0x0524, 0x0000, 0x7B00},
    {P::Digit5,       0x0635, 0x0625, 0x0000, 0x7C00},
    {P::Digit6,       0x0736, 0x075E, 0x071E, 0x7D00},  // Ctrl-6 (Ctrl-^) is RS
    {P::Digit7,       0x0837, 0x0826, 0x0000, 0x7E00},
    {P::Digit8,       0x0938, 0x092A, 0x0000, 0x7F00},
    {P::Digit9,       0x0A39, 0x0A28, 0x0000, 0x8000},
    {P::Digit0,       0x0B30, 0x0B29, 0x0000, 0x8100},
    {P::Minus,        0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {P::Equals,       0x0D3D, 0x0D2B, 0x0000, 0x8300},
    {P::LeftBracket,  0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {P::RightBracket, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {P::Semicolon,    0x273B, 0x273A, 0x0000, 0x2700},
    {P::Apostrophe,   0x2827, 0x2822, 0x0000, 0x2800},
    {P::Grave,        0x2960, 0x297E, 0x0000, 0x2900},
    {P::Backslash,    0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {P::Comma,        0x332C, 0x333C, 0x0000, 0x3300},
    {P::Period,       0x342E, 0x343E, 0x0000, 0x3400},
    {P::Slash,        0x352F, 0x353F, 0x0000, 0x3500},
    {P::Space,        0x3920, 0x3920, 0x3920, 0x3920},
    {P::Enter,        0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Alt-Enter and Alt-Tab: the enhanced BIOS only
    {P::Esc,          0x011B, 0x011B, 0x011B, 0x0100},
    {P::Tab,          0x0F09, 0x0F00, 0x9400, 0xA500},
    {P::Backspace,    0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {P::Up,           0x4800, 0x4800, 0x8D00, 0x9800},
    {P::Down,         0x5000, 0x5000, 0x9100, 0xA000},
    {P::Left,         0x4B00, 0x4B00, 0x7300, 0x9B00},
    {P::Right,        0x4D00, 0x4D00, 0x7400, 0x9D00},
    {P::Home,         0x4700, 0x4700, 0x7700, 0x9700},
    {P::End,          0x4F00, 0x4F00, 0x7500, 0x9F00},
    {P::PgUp,         0x4900, 0x4900, 0x8400, 0x9900},
    {P::PgDn,         0x5100, 0x5100, 0x7600, 0xA100},
    {P::Ins,          0x5200, 0x5200, 0x9200, 0xA200},
    {P::Del,          0x5300, 0x5300, 0x9300, 0xA300},
    function_key(1), function_key(2), function_key(3), function_key(4), function_key(5),
    function_key(6), function_key(7), function_key(8), function_key(9), function_key(10),
    {P::F11,          0x8500, 0x8700, 0x8900, 0x8B00},
    {P::F12,          0x8600, 0x8800, 0x8A00, 0x8C00},
    {P::Keypad0,      0x5200, 0x5230, 0x9200, 0x0000},  // Alt with a keypad digit composes a code
    {P::Keypad1,      0x4F00, 0x4F31, 0x7500, 0x0000},
    {P::Keypad2,      0x5000, 0x5032, 0x9100, 0x0000},
    {P::Keypad3,      0x5100, 0x5133, 0x7600, 0x0000},
    {P::Keypad4,      0x4B00, 0x4B34, 0x7300, 0x0000},
    {P::Keypad5,      0x4C00, 0x4C35, 0x8F00, 0x0000},
    {P::Keypad6,      0x4D00, 0x4D36, 0x7400, 0x0000},
    {P::Keypad7,      0x4700, 0x4737, 0x7700, 0x0000},
    {P::Keypad8,      0x4800, 0x4838, 0x8D00, 0x0000},
    {P::Keypad9,      0x4900, 0x4939, 0x8400, 0x0000},
    {P::KeypadPeriod, 0x5300, 0x532E, 0x9300, 0x0000},
    {P::KeypadPlus,   0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {P::KeypadMinus,  0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {P::KeypadStar,   0x372A, 0x372A, 0x9600, 0x3700},
    {P::KeypadSlash,  0xE02F, 0xE02F, 0x9500, 0xA400},  // grey keys of the keypad: scan E0h
    {P::KeypadEnter,  0xE00D, 0xE00D, 0xE00A, 0xA600},
};
// clang-format on
static_assert(std::size(kKeys) == kPcKeyCount);
// Checks at compile time that each row sits at its key's own value. A key inserted in the enum but
// placed elsewhere in the table stops the build here instead of giving its neighbours' codes.
static_assert([] {
  for (int i = 0; i < kPcKeyCount; ++i)
    if (static_cast<int>(kKeys[i].key) != i) return false;
  return true;
}());

// Does no range check: a key from outside must be compared with kPcKeyCount first, as keystroke
// does.
constexpr const KeyCodes& codes(PcKey key) { return kKeys[static_cast<int>(key)]; }

constexpr bool is_letter(PcKey k) { return k >= P::A && k <= P::Z; }
// The range takes in the keypad's period, which NumLock switches between Del and a character just
// as it does the digits.
constexpr bool is_keypad_digit(PcKey k) { return k >= P::Keypad0 && k <= P::KeypadPeriod; }
// The keys that type a character, the ones a layout changes.
constexpr bool is_typing_key(PcKey k) { return k <= P::Space; }

struct Name {
  std::string_view name;
  PcKey key;
};
// Several names may lead to one key. Keys typed by a single character need no entry, since
// key_named resolves those through key_typing before it looks here.
constexpr Name kNames[] = {
    {"Enter", P::Enter},
    {"Return", P::Enter},
    {"Esc", P::Esc},
    {"Escape", P::Esc},
    {"Space", P::Space},
    {"Tab", P::Tab},
    {"Backspace", P::Backspace},
    {"Up", P::Up},
    {"Down", P::Down},
    {"Left", P::Left},
    {"Right", P::Right},
    {"Home", P::Home},
    {"End", P::End},
    {"PgUp", P::PgUp},
    {"PageUp", P::PgUp},
    {"PgDn", P::PgDn},
    {"PageDown", P::PgDn},
    {"Ins", P::Ins},
    {"Insert", P::Ins},
    {"Del", P::Del},
    {"Delete", P::Del},
    {"F1", P::F1},
    {"F2", P::F2},
    {"F3", P::F3},
    {"F4", P::F4},
    {"F5", P::F5},
    {"F6", P::F6},
    {"F7", P::F7},
    {"F8", P::F8},
    {"F9", P::F9},
    {"F10", P::F10},
    {"F11", P::F11},
    {"F12", P::F12},
    {"Keypad0", P::Keypad0},
    {"Keypad1", P::Keypad1},
    {"Keypad2", P::Keypad2},
    {"Keypad3", P::Keypad3},
    {"Keypad4", P::Keypad4},
    {"Keypad5", P::Keypad5},
    {"Keypad6", P::Keypad6},
    {"Keypad7", P::Keypad7},
    {"Keypad8", P::Keypad8},
    {"Keypad9", P::Keypad9},
    {"Keypad.", P::KeypadPeriod},
    {"Keypad+", P::KeypadPlus},
    {"Keypad-", P::KeypadMinus},
    {"Keypad*", P::KeypadStar},
    {"Keypad/", P::KeypadSlash},
    {"KeypadEnter", P::KeypadEnter},
};

using text::ascii::same_letters;

// Strips a leading "Shift-", "Ctrl-" or "Alt-" into `mods`; false when there is none.
bool take_prefix(std::string_view& name, Modifiers& mods) {
  struct Prefix {
    std::string_view text;
    // A pointer to member lets one loop set whichever flag belongs to the prefix that matched.
    bool Modifiers::*flag;
  };
  for (Prefix p :
       {Prefix{"Shift-", &Modifiers::shift}, Prefix{"Ctrl-", &Modifiers::ctrl}, Prefix{"Alt-", &Modifiers::alt}}) {
    // The size must be strictly greater, so that something is left to name a key: "Ctrl--" becomes
    // "-" with Ctrl, while a bare "Ctrl-" is left whole and later matches no name.
    if (name.size() > p.text.size() && same_letters(name.substr(0, p.text.size()), p.text)) {
      mods.*p.flag = true;
      name.remove_prefix(p.text.size());
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<Key> keystroke(PcKey key, Modifiers mods) {
  // PcKey is a byte underneath, so a cast can produce a value past the last row; it is refused
  // before the table is indexed.
  if (static_cast<int>(key) >= kPcKeyCount) return std::nullopt;
  const KeyCodes& k = codes(key);
  bool shift = mods.shift;
  // The lock inverts Shift rather than setting it, so Shift with CapsLock on gives a small letter
  // again. The stored modifiers are not altered, and the Ctrl and Alt columns ignore the result.
  if (is_letter(key) && mods.caps_lock) shift = !shift;
  if (is_keypad_digit(key) && mods.num_lock) shift = !shift;
  // The first modifier held decides, even when its column is 0: Ctrl-Shift-1 gives nothing and
  // does not fall back to the shifted "!".
  std::uint16_t ax = mods.alt ? k.alt : mods.ctrl ? k.ctrl : shift ? k.shift : k.normal;
  if (ax == 0) return std::nullopt;
  return Key{static_cast<std::uint8_t>(ax & 0xFF), static_cast<std::uint8_t>(ax >> 8)};
}

std::optional<KeyPress> key_typing(char32_t c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  for (const KeyCodes& k : kKeys) {
    // The typing keys come first in the table, so the first other row ends the search. Their rows
    // cover all 95 characters from 20h to 7Eh, and a keypad key is never the answer for "+" or
    // "5".
    if (!is_typing_key(k.key)) break;
    // The unshifted column is tried first, so a space, which is the same in both, comes back
    // without Shift.
    if ((k.normal & 0xFF) == c) return KeyPress{k.key, {}};
    if ((k.shift & 0xFF) == c) return KeyPress{k.key, Modifiers{.shift = true}};
  }
  return std::nullopt;
}

std::uint8_t scan_code_typing(char32_t c) {
  std::optional<KeyPress> press = key_typing(c);
  // The unshifted column serves for shifted characters too, because a typing key has the same scan
  // code in both: "!" finds Digit1 and gives 02h.
  return press ? static_cast<std::uint8_t>(codes(press->key).normal >> 8) : std::uint8_t{0};
}

std::optional<Key> typed_character(char32_t c) {
  int b = text::cp437::from_unicode(c);
  if (b < 0x20 || b == 0x7F) return std::nullopt;  // none, or a control code's picture
  // Codes from 80h up have no key in the table and so carry scan code 0: é becomes character 82h
  // with scan 00h.
  return Key{static_cast<std::uint8_t>(b), scan_code_typing(static_cast<char32_t>(b))};
}

std::optional<KeyPress> key_named(std::string_view name) {
  Modifiers mods;
  // The work is done in the condition, one prefix a turn, so prefixes combine in any order and a
  // repeated one changes nothing.
  while (take_prefix(name, mods)) {
  }
  if (name.size() == 1) {
    // Going through unsigned char keeps a byte above 7Fh from turning into a huge value by sign
    // extension; key_typing then refuses it.
    std::optional<KeyPress> press = key_typing(static_cast<unsigned char>(name[0]));
    if (!press) return std::nullopt;
    // Ctrl-C and Alt-x name the key, whichever letter case is written.
    if (mods.ctrl || mods.alt) press->mods.shift = mods.shift;
    // Without Ctrl or Alt, the Shift the character itself needs is kept: "A" and "Shift-a" both
    // give the A key with Shift.
    press->mods.shift = press->mods.shift || mods.shift;
    press->mods.ctrl = mods.ctrl;
    press->mods.alt = mods.alt;
    return press;
  }
  for (const Name& n : kNames) {
    // The lock flags are still false here, so "Keypad5" means the key with NumLock off (4C00h),
    // and "Shift-Keypad5" is what types the digit (4C35h).
    if (same_letters(n.name, name)) return KeyPress{n.key, mods};
  }
  return std::nullopt;
}

std::optional<Key> keystroke_named(std::string_view name) {
  // A name that is recognised settles the result, even if its key gives nothing: "Ctrl-1" returns
  // empty here and is not tried as a character.
  if (std::optional<KeyPress> press = key_named(name)) return keystroke(*press);
  // One character beyond ASCII, as a layout that has it types it.
  if (name.empty() || static_cast<unsigned char>(name[0]) < 0x80) return std::nullopt;
  std::size_t used = 0;
  char32_t cp = text::utf8::decode(reinterpret_cast<const std::uint8_t*>(name.data()), name.size(), used);
  // The one character must use up the whole name, so é followed by more text is refused, as are
  // bytes that decode to the replacement character. A prefixed "Ctrl-é" has already failed above,
  // since it begins with an ASCII letter.
  if (used != name.size() || cp == text::utf8::kReplacement) return std::nullopt;
  return typed_character(cp);
}

}  // namespace platform::machine
