// The PC keyboard's table: each key with its modifiers gives the keystroke
// (AX as the BIOS reports it) that the published keystroke tables list, and
// the names a script writes reach the same keys.
#include "platform/machine/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/cp437.h"

using platform::machine::Key;
using platform::machine::KeyPress;
using platform::machine::keystroke;
using platform::machine::keystroke_named;
using platform::machine::Modifiers;
using platform::machine::PcKey;

namespace {

// Expected values drive three routes to a keystroke: a key with its modifiers, a character, and a
// written name. Keys go through keystroke, and ax_of packs the result into one word so that a Row
// can hold plain hex; expect_rows makes the four lookups of each Row. Characters go through
// key_typing and back into keystroke, or through typed_character, which also takes code page 437
// characters beyond ASCII. Names run as a parameterised suite that compares whole keys. The tests
// share constants and helpers but no changing state, so their order does not matter.
constexpr Modifiers kNone{}, kShift{.shift = true}, kCtrl{.ctrl = true}, kAlt{.alt = true};

// AX as the tables write it; 0 for "no keystroke".
std::uint16_t ax_of(std::optional<Key> k) { return k ? static_cast<std::uint16_t>(k->scan << 8 | k->ascii) : 0; }

struct Row {
  PcKey key;
  // Scan code in the high byte, ASCII in the low one: 0x011B is scan code 01h with character 1Bh.
  // A low byte of 00h is still a keystroke, as in 0x3B00 for F1; only a whole word of 0 stands for
  // none.
  std::uint16_t normal, shift, ctrl, alt;
};

// Each row's key alone, with Shift, with Ctrl and with Alt.
template <std::size_t N>
void expect_rows(const Row (&rows)[N]) {
  for (const Row& r : rows) {
    // The four checks below are the same lines for each row, so a failure needs the key's number
    // to tell which row it came from.
    SCOPED_TRACE(static_cast<int>(r.key));
    EXPECT_EQ(ax_of(keystroke(r.key, kNone)), r.normal);
    EXPECT_EQ(ax_of(keystroke(r.key, kShift)), r.shift);
    EXPECT_EQ(ax_of(keystroke(r.key, kCtrl)), r.ctrl);
    EXPECT_EQ(ax_of(keystroke(r.key, kAlt)), r.alt);
  }
}

// The columns are normal, Shift, Ctrl and Alt. A key that ignores a modifier repeats its value, as
// Up does with Shift, while the 0 in the Alt column of the keypad digits and period means that the
// press gives no keystroke of its own.
TEST(PcKeyboard, KeysWithoutACharacterInAllFourColumns) {
  const Row rows[] = {
      {PcKey::F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
      {PcKey::F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
      {PcKey::F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
      {PcKey::F10, 0x4400, 0x5D00, 0x6700, 0x7100},
      {PcKey::F11, 0x8500, 0x8700, 0x8900, 0x8B00},
      {PcKey::F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
      {PcKey::Up, 0x4800, 0x4800, 0x8D00, 0x9800},
      {PcKey::Down, 0x5000, 0x5000, 0x9100, 0xA000},
      {PcKey::Left, 0x4B00, 0x4B00, 0x7300, 0x9B00},
      {PcKey::Right, 0x4D00, 0x4D00, 0x7400, 0x9D00},
      {PcKey::Home, 0x4700, 0x4700, 0x7700, 0x9700},
      {PcKey::End, 0x4F00, 0x4F00, 0x7500, 0x9F00},
      {PcKey::PgUp, 0x4900, 0x4900, 0x8400, 0x9900},
      {PcKey::PgDn, 0x5100, 0x5100, 0x7600, 0xA100},
      {PcKey::Ins, 0x5200, 0x5200, 0x9200, 0xA200},
      {PcKey::Del, 0x5300, 0x5300, 0x9300, 0xA300},
      {PcKey::Esc, 0x011B, 0x011B, 0x011B, 0x0100},
      {PcKey::Backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
      {PcKey::Tab, 0x0F09, 0x0F00, 0x9400, 0xA500},
      {PcKey::Enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
      {PcKey::Space, 0x3920, 0x3920, 0x3920, 0x3920},
      // The keypad with NumLock off: Shift gives the digit, Alt composes.
      {PcKey::Keypad8, 0x4800, 0x4838, 0x8D00, 0},
      {PcKey::Keypad5, 0x4C00, 0x4C35, 0x8F00, 0},
      {PcKey::KeypadPeriod, 0x5300, 0x532E, 0x9300, 0},
      {PcKey::KeypadPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
      {PcKey::KeypadEnter, 0xE00D, 0xE00D, 0xE00A, 0xA600},
      {PcKey::KeypadSlash, 0xE02F, 0xE02F, 0x9500, 0xA400},
  };
  expect_rows(rows);
}

TEST(PcKeyboard, EveryFunctionKeyF1ToF10InItsRun) {
  for (int n = 0; n < 10; ++n) {
    // Needs F1 to F10 to be consecutive and in order in PcKey; an enumerator put between them
    // would make this loop test the wrong keys.
    auto key = static_cast<PcKey>(static_cast<int>(PcKey::F1) + n);
    // Shifting n by 8 steps the scan code and leaves ASCII at 0: F3 is n = 2, so 0x3B00 + 0x0200 =
    // 0x3D00. F11 and F12 are outside the run (F11 is 0x8500, not 0x4500) and have rows of their
    // own above.
    EXPECT_EQ(ax_of(keystroke(key, kNone)), 0x3B00 + (n << 8));
    EXPECT_EQ(ax_of(keystroke(key, kShift)), 0x5400 + (n << 8));
    EXPECT_EQ(ax_of(keystroke(key, kCtrl)), 0x5E00 + (n << 8));
    EXPECT_EQ(ax_of(keystroke(key, kAlt)), 0x6800 + (n << 8));
  }
}

TEST(PcKeyboard, LettersAloneShiftedWithCtrlAndWithAlt) {
  // The Alt + letter table: AL = 00h and AH the letter key's scan code.
  const std::uint8_t alt_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) {
    // PcKey must list A to Z consecutively in alphabetical order. The scan codes follow no such
    // order, which is why they come from a table indexed by the same i.
    auto key = static_cast<PcKey>(static_cast<int>(PcKey::A) + i);
    std::uint8_t scan = alt_scan[i];
    SCOPED_TRACE(static_cast<char>('A' + i));
    // Key takes the character first and the scan code second, the reverse of the AX words: a is
    // Key{'a', 0x1E} here and would be 0x1E61 there.
    EXPECT_EQ(keystroke(key, kNone), (Key{static_cast<std::uint8_t>('a' + i), scan}));
    EXPECT_EQ(keystroke(key, kShift), (Key{static_cast<std::uint8_t>('A' + i), scan}));
    // Ctrl turns the letter into its place in the alphabet, 1 to 26, and keeps the scan code: C
    // has i = 2 and gives 03h with 2Eh.
    EXPECT_EQ(keystroke(key, kCtrl), (Key{static_cast<std::uint8_t>(1 + i), scan}));
    EXPECT_EQ(keystroke(key, kAlt), (Key{0, scan}));
    EXPECT_EQ(keystroke(key, Modifiers{.caps_lock = true}), keystroke(key, kShift)) << "Caps Lock shifts letters";
    // Shift and Caps Lock cancel out for letters, so both together give the small letter again.
    EXPECT_EQ(keystroke(key, Modifiers{.shift = true, .caps_lock = true}), keystroke(key, kNone));
  }
}

// Ctrl gives a keystroke on only some of these keys: 2, 6, minus, left bracket and backslash have
// one, the others have 0. Ctrl-2 is 0x0300, a keystroke whose character is 00h, and must not be
// taken for no keystroke.
TEST(PcKeyboard, DigitRowAndPunctuation) {
  const Row rows[] = {
      {PcKey::Digit1, 0x0231, 0x0221, 0, 0x7800},         {PcKey::Digit2, 0x0332, 0x0340, 0x0300, 0x7900},
      {PcKey::Digit6, 0x0736, 0x075E, 0x071E, 0x7D00},    {PcKey::Digit9, 0x0A39, 0x0A28, 0, 0x8000},
      {PcKey::Digit0, 0x0B30, 0x0B29, 0, 0x8100},         {PcKey::Minus, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
      {PcKey::Equals, 0x0D3D, 0x0D2B, 0, 0x8300},         {PcKey::LeftBracket, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
      {PcKey::Backslash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00}, {PcKey::Slash, 0x352F, 0x353F, 0, 0x3500},
  };
  expect_rows(rows);
}

TEST(PcKeyboard, AltWinsOverCtrlAndCtrlOverShift) {
  // 0x9B00 is the Alt value of Left; its Ctrl value would be 0x7300.
  EXPECT_EQ(ax_of(keystroke(PcKey::Left, Modifiers{.ctrl = true, .alt = true})), 0x9B00);
  // 0x6000 is the Ctrl value of F3, 0x5E00 + (2 << 8); Shift would give 0x5600.
  EXPECT_EQ(ax_of(keystroke(PcKey::F3, Modifiers{.shift = true, .ctrl = true})), 0x6000);
}

TEST(PcKeyboard, NumLockSwapsTheKeypadsDigitsAndCursorKeys) {
  // NumLock alone gives what Shift gives without it, and Shift with NumLock turns the key back to
  // its cursor code. Ctrl wins over both, so its value stays 0x8D00.
  EXPECT_EQ(ax_of(keystroke(PcKey::Keypad8, Modifiers{.num_lock = true})), 0x4838);
  EXPECT_EQ(ax_of(keystroke(PcKey::Keypad8, Modifiers{.shift = true, .num_lock = true})), 0x4800);
  EXPECT_EQ(ax_of(keystroke(PcKey::Keypad8, Modifiers{.ctrl = true, .num_lock = true})), 0x8D00);
  EXPECT_EQ(ax_of(keystroke(PcKey::KeypadPeriod, Modifiers{.num_lock = true})), 0x532E);
  EXPECT_EQ(ax_of(keystroke(PcKey::KeypadStar, Modifiers{.num_lock = true})), 0x372A) << "not a digit key";
  EXPECT_EQ(ax_of(keystroke(PcKey::Up, Modifiers{.num_lock = true})), 0x4800) << "the grey keys keep theirs";
}

TEST(PcKeyboard, EveryPrintableCharacterHasTheKeyThatTypesIt) {
  // Covers 20h to 7Eh; 7Fh is left out because it is a control code and not a printable character.
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    std::optional<KeyPress> press = platform::machine::key_typing(c);
    ASSERT_TRUE(press.has_value()) << static_cast<char>(c);
    std::optional<Key> k = keystroke(*press);
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(k->ascii, c);
    // The direct lookup must agree with the longer way through key_typing and keystroke, or a
    // character would report a different scan code depending on the route.
    EXPECT_EQ(platform::machine::scan_code_typing(c), k->scan);
  }
  // 0 means that no key types the character: CR does not count as one here although Enter produces
  // it, and é is no character of this layout.
  EXPECT_EQ(platform::machine::scan_code_typing(U'\r'), 0);
  EXPECT_EQ(platform::machine::scan_code_typing(U'\u00E9'), 0);
}

// A character with a key of its own carries that key's scan code. One that only code page 437 has,
// such as é, carries its byte and scan code 0, and one with neither is refused.
TEST(PcKeyboard, CharactersALayoutTypes) {
  struct {
    char32_t c;
    std::optional<Key> key;
  } cases[] = {
      {U'a', Key{'a', 0x1E}},    {U'{', Key{'{', 0x1A}},    {U' ', Key{' ', 0x39}},    {U'\u00E9', Key{0x82, 0}},
      {U'\u00FC', Key{0x81, 0}}, {U'\u00A0', Key{0xFF, 0}}, {U'\u2665', std::nullopt}, {U'\u263A', std::nullopt},
      {U'\u2302', std::nullopt}, {U'\u20AC', std::nullopt}, {U'\r', std::nullopt},     {U'\uFFFD', std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::machine::typed_character(c.c), c.key) << std::hex << static_cast<std::uint32_t>(c.c);
}

// Over all of code page 437: the glyph of a control code (01h-1Fh, 7Fh) typed
// as a character is never that code; every other glyph is its byte.
TEST(PcKeyboard, NoTypedGlyphIsAControlCode) {
  // Starts at 1, so the glyph of byte 00h is not checked.
  for (int b = 1; b < 256; ++b) {
    std::optional<Key> k =
        platform::machine::typed_character(platform::text::cp437::kGlyphs[static_cast<std::size_t>(b)]);
    if (b < 0x20 || b == 0x7F) {
      EXPECT_FALSE(k.has_value()) << std::hex << b;
    } else {
      ASSERT_TRUE(k.has_value()) << std::hex << b;
      EXPECT_EQ(k->ascii, b);
    }
  }
}

struct Named {
  std::string name;
  // nullopt means that the name must be refused.
  std::optional<Key> key;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Named; a
// failure then shows the name instead of the raw bytes of the struct.
void PrintTo(const Named& n, std::ostream* os) { *os << n.name; }

class ScriptNames : public ::testing::TestWithParam<Named> {};

TEST_P(ScriptNames, GiveTheKeystroke) { EXPECT_EQ(keystroke_named(GetParam().name), GetParam().key); }

// Names ignore case, but a single character does not: a and A differ by Shift. In Ctrl-- the
// second dash is the key, giving 1Fh with 0Ch as in the Minus row, while Ctrl- names no key and is
// refused. Ctrl-1 and Alt-Keypad1 name real keys but are refused because the combination has no
// keystroke. Ctrl-Alt-Del gives the Alt value, A3h. The lone C3h is an incomplete UTF-8 sequence.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScriptNames,
    ::testing::Values(Named{"Enter", Key{0x0D, 0x1C}}, Named{"Esc", Key{0x1B, 0x01}}, Named{"Space", Key{' ', 0x39}},
                      Named{"Tab", Key{0x09, 0x0F}}, Named{"Backspace", Key{0x08, 0x0E}}, Named{"Up", Key{0, 0x48}},
                      Named{"Down", Key{0, 0x50}}, Named{"Left", Key{0, 0x4B}}, Named{"Right", Key{0, 0x4D}},
                      Named{"Home", Key{0, 0x47}}, Named{"End", Key{0, 0x4F}}, Named{"PgUp", Key{0, 0x49}},
                      Named{"PgDn", Key{0, 0x51}}, Named{"Ins", Key{0, 0x52}}, Named{"Del", Key{0, 0x53}},
                      Named{"F1", Key{0, 0x3B}}, Named{"F10", Key{0, 0x44}}, Named{"F12", Key{0, 0x86}},
                      Named{"Alt-F1", Key{0, 0x68}}, Named{"Shift-F1", Key{0, 0x54}}, Named{"Ctrl-Up", Key{0, 0x8D}},
                      Named{"Shift-Tab", Key{0, 0x0F}}, Named{"Ctrl-C", Key{0x03, 0x2E}},
                      Named{"Ctrl-c", Key{0x03, 0x2E}}, Named{"Alt-X", Key{0, 0x2D}}, Named{"Alt-x", Key{0, 0x2D}},
                      Named{"Alt-1", Key{0, 0x78}}, Named{"Ctrl--", Key{0x1F, 0x0C}},
                      Named{"Ctrl-Alt-Del", Key{0, 0xA3}}, Named{"Shift-a", Key{'A', 0x1E}}, Named{"a", Key{'a', 0x1E}},
                      Named{"A", Key{'A', 0x1E}}, Named{"!", Key{'!', 0x02}}, Named{" ", Key{' ', 0x39}},
                      Named{"-", Key{'-', 0x0C}}, Named{"enter", Key{0x0D, 0x1C}}, Named{"alt-f4", Key{0, 0x6B}},
                      Named{"Keypad5", Key{0, 0x4C}}, Named{"KeypadEnter", Key{0x0D, 0xE0}},
                      Named{"Escape", Key{0x1B, 0x01}},
                      // One character of code page 437 beyond ASCII, as a layout types it.
                      Named{"\u00E9", Key{0x82, 0}}, Named{"\u2591", Key{0xB0, 0}},
                      // Refused: not a key, a control picture, no code page 437 form, bare prefixes.
                      Named{"", std::nullopt}, Named{"Bogus", std::nullopt}, Named{"F13", std::nullopt},
                      Named{"\u2665", std::nullopt}, Named{"\u20AC", std::nullopt}, Named{"Ctrl-", std::nullopt},
                      Named{"Alt-", std::nullopt}, Named{"Ctrl-1", std::nullopt}, Named{"Alt-Keypad1", std::nullopt},
                      Named{"\xc3", std::nullopt}, Named{"ab", std::nullopt}));

}  // namespace
