// The web page's keys without a browser: KeyboardEvent's code, key and
// modifiers in, the BIOS keystroke a PC keyboard gives out (or nothing, for
// the events left to the browser).
#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/web/packed_key.h"

using platform::machine::Key;
using platform::web::browser_keystroke;
using platform::web::browser_text;
using platform::web::BrowserKeyEvent;

namespace {

struct Case {
  const char* name;
  BrowserKeyEvent event;
  std::optional<Key> key;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BrowserKeys : public ::testing::TestWithParam<Case> {};

TEST_P(BrowserKeys, GiveThePcKeystroke) { EXPECT_EQ(browser_keystroke(GetParam().event), GetParam().key); }

constexpr bool kShift = true, kCtrl = true, kAlt = true;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Events, BrowserKeys,
    ::testing::Values(
        // Typed characters carry the scan code of their key.
        Case{"letter", {"KeyA", "a"}, Key{'a', 0x1E}},
        Case{"capital", {"KeyA", "A", kShift}, Key{'A', 0x1E}},
        Case{"caps_lock_capital", {"KeyA", "A"}, Key{'A', 0x1E}},
        Case{"shifted_digit", {"Digit2", "@", kShift}, Key{'@', 0x03}},
        Case{"space", {"Space", " "}, Key{' ', 0x39}},
        // Another layout: the character the layout made, with the scan code of
        // the US key that types it (AZERTY's a is on the Q key).
        Case{"azerty_a", {"KeyQ", "a"}, Key{'a', 0x1E}},
        Case{"layout_accent", {"Digit2", "\xC3\xA9"}, Key{0x82, 0}},  // é
        Case{"altgr_as_ctrl_alt", {"KeyQ", "@", false, kCtrl, kAlt}, Key{'@', 0x03}},
        Case{"no_code_page_437_form", {"KeyE", "\xE2\x82\xAC", false, kCtrl, kAlt}, Key::refused_character()},  // €
        Case{"control_picture", {"Digit3", "\xE2\x99\xA5"}, Key::refused_character()},  // ♥ is 03h's picture
        // Keys without a character, alone and with modifiers.
        Case{"enter", {"Enter", "Enter"}, Key{0x0D, 0x1C}},
        Case{"escape", {"Escape", "Escape"}, Key{0x1B, 0x01}},
        Case{"backspace", {"Backspace", "Backspace"}, Key{0x08, 0x0E}},
        Case{"tab", {"Tab", "Tab"}, Key{0x09, 0x0F}},
        Case{"shift_tab", {"Tab", "Tab", kShift}, Key{0, 0x0F}},
        Case{"down", {"ArrowDown", "ArrowDown"}, Key{0, 0x50}},
        Case{"ctrl_up", {"ArrowUp", "ArrowUp", false, kCtrl}, Key{0, 0x8D}},
        Case{"pgdn", {"PageDown", "PageDown"}, Key{0, 0x51}},
        Case{"f1", {"F1", "F1"}, Key{0, 0x3B}},
        Case{"alt_f1", {"F1", "F1", false, false, kAlt}, Key{0, 0x68}},
        Case{"f12", {"F12", "F12"}, Key{0, 0x86}},
        // Ctrl and Alt with a typing key: the key's own keystroke.
        Case{"ctrl_c", {"KeyC", "c", false, kCtrl}, Key{0x03, 0x2E}},
        Case{"alt_x", {"KeyX", "x", false, false, kAlt}, Key{0, 0x2D}},
        Case{"mac_option_a", {"KeyA", "\xC3\xA5", false, false, kAlt}, Key{0, 0x1E}},  // å
        Case{"ctrl_alt_own_letter", {"KeyA", "a", false, kCtrl, kAlt}, Key{0, 0x1E}},
        // The keypad: digits with NumLock on, the cursor keys with it off.
        Case{"keypad_digit", {"Numpad8", "8"}, Key{'8', 0x48}},
        Case{"keypad_up", {"Numpad8", "ArrowUp"}, Key{0, 0x48}},
        Case{"keypad_enter", {"NumpadEnter", "Enter"}, Key{0x0D, 0xE0}},
        // Left to the browser.
        Case{"shift_alone", {"ShiftLeft", "Shift", kShift}, std::nullopt},
        Case{"dead_key", {"BracketLeft", "Dead"}, std::nullopt},
        Case{"media_key", {"AudioVolumeUp", "AudioVolumeUp"}, std::nullopt},
        Case{"ime", {"KeyA", "Process"}, std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace

// The keys of DOS's line editor reach line input as the PC keys: F1-F7,
// Ins, Del and the arrows as extended keys, Ctrl-Z and Ctrl-J as their bytes.
TEST(BrowserKeys, TheLineEditorsKeysAreThePcKeys) {
  const struct {
    BrowserKeyEvent event;
    Key key;
  } cases[] = {
      {{"F1", "F1"}, Key{0, 0x3B}},
      {{"F2", "F2"}, Key{0, 0x3C}},
      {{"F3", "F3"}, Key{0, 0x3D}},
      {{"F4", "F4"}, Key{0, 0x3E}},
      {{"F5", "F5"}, Key{0, 0x3F}},
      {{"F6", "F6"}, Key{0, 0x40}},
      {{"F7", "F7"}, Key{0, 0x41}},
      {{"Insert", "Insert"}, Key{0, 0x52}},
      {{"Delete", "Delete"}, Key{0, 0x53}},
      {{"ArrowLeft", "ArrowLeft"}, Key{0, 0x4B}},
      {{"ArrowRight", "ArrowRight"}, Key{0, 0x4D}},
      {{"KeyZ", "z", false, kCtrl}, Key{0x1A, 0x2C}},
      {{"KeyJ", "j", false, kCtrl}, Key{0x0A, 0x24}},
  };
  for (const auto& c : cases) EXPECT_EQ(browser_keystroke(c.event), c.key) << c.event.code;
}

TEST(BrowserKeys, KeysWithoutTheirPlaceAreNamedAsThePlaces) {
  // A phone's keyboard sends Enter and Backspace with no code.
  EXPECT_EQ(browser_keystroke({"", "Enter"}), (Key{0x0D, 0x1C}));
  EXPECT_EQ(browser_keystroke({"", "Backspace"}), (Key{0x08, 0x0E}));
  EXPECT_EQ(browser_keystroke({"", "Unidentified"}), std::nullopt);
  EXPECT_EQ(browser_keystroke({"", "Process"}), std::nullopt);  // an input method at work
}

TEST(BrowserKeys, TextInsertedWithoutAKeyIsTypedAsTheLayoutTypes) {
  struct TextCase {
    const char* what;
    const char* text;
    std::vector<Key> keys;
  };
  const Key enter{0x0D, 0x1C}, refused = Key::refused_character();
  const TextCase cases[] = {
      {"letters", "Ren\xC3\xA9", {{'R', 0x13}, {'e', 0x12}, {'n', 0x31}, {0x82, 0}}},
      {"line breaks of every kind", "a\nb\r\nc\r", {{'a', 0x1E}, enter, {'b', 0x30}, enter, {'c', 0x2E}, enter}},
      {"tab", "\t", {{0x09, 0x0F}}},
      {"no code page 437 form", "\xE2\x82\xAC", {refused}},     // €
      {"a control code's picture", "\xE2\x99\xA5", {refused}},  // ♥
      {"a control character", "\x03", {refused}},               // not Ctrl-C
      {"cut off at the end", "x\xC3", {{'x', 0x2D}, refused}},
      {"nothing", "", {}},
  };
  for (const TextCase& c : cases) EXPECT_EQ(browser_text(c.text), c.keys) << c.what;
}

// A keystroke crosses from the page's key table to the program's worker as
// one number: every part of it arrives, and none is taken for "no keystroke".
TEST(BrowserKeys, AKeystrokeCrossesToTheWorkerWhole) {
  using platform::web::kNoKeystroke;
  using platform::web::pack_key;
  using platform::web::unpack_key;
  const Key keys[] = {{'a', 0x1E}, {0, 0x48} /* Up */,      {0x82, 0} /* é */, {0xFF, 0xFF},
                      {0, 0},      Key::refused_character()};
  for (const Key& key : keys) {
    int packed = pack_key(key);
    EXPECT_NE(packed, kNoKeystroke);
    EXPECT_EQ(unpack_key(packed), key) << int(key.ascii) << " " << int(key.scan);
  }
}
