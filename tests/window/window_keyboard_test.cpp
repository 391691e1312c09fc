// The window's keyboard without a window: SDL key events and text in, the
// BIOS keystrokes a PC keyboard gives out, and the viewer driven by them.
#include "platform/window/window_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/view/viewer_fixture.h"

using platform::machine::Key;
using platform::window::WindowKeyboard;

namespace {

using Command = WindowKeyboard::Command;

// One event of a window: a key down (with SDL's modifier bits), a key up, text.
struct Event {
  enum { down, up, text } kind;
  SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
  std::uint16_t mod = 0;
  std::string utf8;
};
Event down(SDL_Scancode c, std::uint16_t mod = 0) { return {Event::down, c, mod, {}}; }
Event up(SDL_Scancode c) { return {Event::up, c, 0, {}}; }
Event text(std::string s) { return {Event::text, SDL_SCANCODE_UNKNOWN, 0, std::move(s)}; }

// The keys a batch of events gives, settled as the window does after each batch.
std::vector<Key> keys_of(WindowKeyboard& kb, const std::vector<Event>& events, int* toggles = nullptr) {
  std::vector<Key> keys;
  for (const Event& e : events) {
    if (e.kind == Event::down && kb.key_down(e.code, e.mod, false, keys) == Command::toggle_full_screen && toggles)
      ++*toggles;
    if (e.kind == Event::up) kb.key_up(e.code, keys);
    if (e.kind == Event::text) kb.text(e.utf8, keys);
  }
  kb.events_done(keys);
  return keys;
}

struct Case {
  const char* name;
  std::vector<Event> events;
  std::vector<Key> keys;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WindowKeys : public ::testing::TestWithParam<Case> {};

TEST_P(WindowKeys, GiveThePcKeystrokes) {
  WindowKeyboard kb;
  EXPECT_EQ(keys_of(kb, GetParam().events), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Events, WindowKeys,
    ::testing::Values(
        // Typed characters come as text, in the layout's form.
        Case{"letter", {down(SDL_SCANCODE_A), text("a")}, {Key{'a', 0x1E}}},
        Case{"capital", {down(SDL_SCANCODE_A, KMOD_LSHIFT), text("A")}, {Key{'A', 0x1E}}},
        Case{"space", {down(SDL_SCANCODE_SPACE), text(" ")}, {Key{' ', 0x39}}},
        Case{"azerty_a_on_the_q_key", {down(SDL_SCANCODE_Q), text("a")}, {Key{'a', 0x1E}}},
        Case{"e_acute", {down(SDL_SCANCODE_2), text("\u00e9")}, {Key{0x82, 0}}},
        Case{"dead_key_then_u", {down(SDL_SCANCODE_LEFTBRACKET), down(SDL_SCANCODE_U), text("\u00fc")}, {Key{0x81, 0}}},
        Case{"euro_has_no_cp437_form", {down(SDL_SCANCODE_E), text("\u20ac")}, {Key::refused_character()}},
        Case{"control_picture_refused", {down(SDL_SCANCODE_3), text("\u2665")}, {Key::refused_character()}},
        // Keys without a character, from the PC keyboard's table.
        Case{"enter", {down(SDL_SCANCODE_RETURN)}, {Key{0x0D, 0x1C}}},
        Case{"esc", {down(SDL_SCANCODE_ESCAPE)}, {Key{0x1B, 0x01}}},
        Case{"backspace", {down(SDL_SCANCODE_BACKSPACE)}, {Key{0x08, 0x0E}}},
        Case{"tab", {down(SDL_SCANCODE_TAB)}, {Key{0x09, 0x0F}}},
        Case{"shift_tab", {down(SDL_SCANCODE_TAB, KMOD_LSHIFT)}, {Key{0, 0x0F}}},
        Case{"down", {down(SDL_SCANCODE_DOWN)}, {Key{0, 0x50}}},
        Case{"ctrl_up", {down(SDL_SCANCODE_UP, KMOD_LCTRL)}, {Key{0, 0x8D}}},
        Case{"ctrl_left", {down(SDL_SCANCODE_LEFT, KMOD_RCTRL)}, {Key{0, 0x73}}},
        Case{"alt_pgdn", {down(SDL_SCANCODE_PAGEDOWN, KMOD_LALT)}, {Key{0, 0xA1}}},
        Case{"f1", {down(SDL_SCANCODE_F1)}, {Key{0, 0x3B}}},
        Case{"alt_f1", {down(SDL_SCANCODE_F1, KMOD_LALT)}, {Key{0, 0x68}}},
        Case{"alt_f4", {down(SDL_SCANCODE_F4, KMOD_LALT)}, {Key{0, 0x6B}}},
        Case{"alt_f10", {down(SDL_SCANCODE_F10, KMOD_LALT)}, {Key{0, 0x71}}},
        Case{"shift_f12", {down(SDL_SCANCODE_F12, KMOD_LSHIFT)}, {Key{0, 0x88}}},
        // Ctrl and Alt with a typing key: the key's keystroke, its text dropped.
        Case{"ctrl_c", {down(SDL_SCANCODE_C, KMOD_LCTRL), text("c")}, {Key{0x03, 0x2E}}},
        Case{"ctrl_1_gives_nothing", {down(SDL_SCANCODE_1, KMOD_LCTRL), text("1")}, {}},
        Case{"alt_x", {down(SDL_SCANCODE_X, KMOD_LALT), text("x")}, {Key{0, 0x2D}}},
        Case{"alt_shift_x", {down(SDL_SCANCODE_X, KMOD_LALT | KMOD_LSHIFT), text("X")}, {Key{0, 0x2D}}},
        Case{"alt_1", {down(SDL_SCANCODE_1, KMOD_LALT)}, {Key{0, 0x78}}},
        Case{"caps_lock_then_ctrl_a", {down(SDL_SCANCODE_A, KMOD_CAPS | KMOD_LCTRL)}, {Key{0x01, 0x1E}}},
        // Right Alt: a US keyboard's Alt, or a layout's AltGr, told by its text.
        Case{"altgr_q_is_at", {down(SDL_SCANCODE_Q, KMOD_RALT), text("@")}, {Key{'@', 0x03}}},
        Case{"right_alt_x_is_alt_x", {down(SDL_SCANCODE_X, KMOD_RALT), text("x")}, {Key{0, 0x2D}}},
        Case{"right_alt_x_without_text", {down(SDL_SCANCODE_X, KMOD_RALT)}, {Key{0, 0x2D}}},
        Case{"right_alt_then_another_key",
             {down(SDL_SCANCODE_X, KMOD_RALT), down(SDL_SCANCODE_F1, KMOD_RALT)},
             {Key{0, 0x2D}, Key{0, 0x68}}},
        // The keypad: its own codes whatever text the layout makes.
        Case{"keypad_8", {down(SDL_SCANCODE_KP_8)}, {Key{0, 0x48}}},
        Case{"keypad_8_num_lock", {down(SDL_SCANCODE_KP_8, KMOD_NUM), text("8")}, {Key{'8', 0x48}}},
        Case{"keypad_5", {down(SDL_SCANCODE_KP_5)}, {Key{0, 0x4C}}},
        Case{"keypad_enter", {down(SDL_SCANCODE_KP_ENTER)}, {Key{0x0D, 0xE0}}},
        Case{"keypad_plus", {down(SDL_SCANCODE_KP_PLUS, KMOD_NUM), text("+")}, {Key{'+', 0x4E}}},
        Case{"ctrl_keypad_left", {down(SDL_SCANCODE_KP_4, KMOD_LCTRL)}, {Key{0, 0x73}}},
        // Alt with keypad digits composes a code, stored when Alt is let go.
        Case{"alt_130_is_e_acute",
             {down(SDL_SCANCODE_LALT, KMOD_LALT), down(SDL_SCANCODE_KP_1, KMOD_LALT),
              down(SDL_SCANCODE_KP_3, KMOD_LALT), down(SDL_SCANCODE_KP_0, KMOD_LALT), up(SDL_SCANCODE_LALT)},
             {Key{0x82, 0}}},
        Case{"alt_compose_modulo_256",
             {down(SDL_SCANCODE_KP_3, KMOD_LALT), down(SDL_SCANCODE_KP_2, KMOD_LALT),
              down(SDL_SCANCODE_KP_1, KMOD_LALT), up(SDL_SCANCODE_LALT)},
             {Key{0x41, 0}}},
        Case{"alt_up_without_digits", {down(SDL_SCANCODE_LALT, KMOD_LALT), up(SDL_SCANCODE_LALT)}, {}},
        // Keys the PC keyboard lacks: their text if they type any.
        Case{"unknown_key_text", {down(SDL_SCANCODE_NONUSBACKSLASH), text("<")}, {Key{'<', 0x33}}},
        Case{"unknown_key_with_ctrl", {down(SDL_SCANCODE_NONUSBACKSLASH, KMOD_LCTRL), text("<")}, {}},
        Case{"menu_key", {down(SDL_SCANCODE_APPLICATION)}, {}},
        // An input method's text comes with no key down of its own (it took
        // the keys): after a key that typed no text, it is typed all the same.
        Case{"input_method_word_after_enter",
             {down(SDL_SCANCODE_RETURN), up(SDL_SCANCODE_RETURN), text("R\u00e9")},
             {Key{'\r', 0x1C}, Key{'R', 0x13}, Key{0x82, 0}}},
        Case{"input_method_text_after_alt_x",
             {down(SDL_SCANCODE_X, KMOD_LALT), up(SDL_SCANCODE_X), text("\u00fc")},
             {Key{0, 0x2D}, Key{0x81, 0}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The keys of DOS's line editor reach line input as the PC keys: F1-F7,
// Ins, Del and the arrows as extended keys, Ctrl-Z and Ctrl-J as their bytes.
TEST(WindowKeys, TheLineEditorsKeysAreThePcKeys) {
  const struct {
    SDL_Scancode code;
    std::uint16_t mod;
    Key key;
  } cases[] = {
      {SDL_SCANCODE_F1, 0, Key{0, 0x3B}},
      {SDL_SCANCODE_F2, 0, Key{0, 0x3C}},
      {SDL_SCANCODE_F3, 0, Key{0, 0x3D}},
      {SDL_SCANCODE_F4, 0, Key{0, 0x3E}},
      {SDL_SCANCODE_F5, 0, Key{0, 0x3F}},
      {SDL_SCANCODE_F6, 0, Key{0, 0x40}},
      {SDL_SCANCODE_F7, 0, Key{0, 0x41}},
      {SDL_SCANCODE_INSERT, 0, Key{0, 0x52}},
      {SDL_SCANCODE_DELETE, 0, Key{0, 0x53}},
      {SDL_SCANCODE_LEFT, 0, Key{0, 0x4B}},
      {SDL_SCANCODE_RIGHT, 0, Key{0, 0x4D}},
      {SDL_SCANCODE_Z, KMOD_LCTRL, Key{0x1A, 0x2C}},
      {SDL_SCANCODE_J, KMOD_LCTRL, Key{0x0A, 0x24}},
  };
  for (const auto& c : cases) {
    WindowKeyboard kb;
    EXPECT_EQ(keys_of(kb, {down(c.code, c.mod)}), std::vector<Key>{c.key}) << SDL_GetScancodeName(c.code);
  }
}

TEST(WindowKeys, AltEnterTogglesFullScreenAndIsNotPassedOn) {
  WindowKeyboard kb;
  int toggles = 0;
  EXPECT_TRUE(keys_of(kb, {down(SDL_SCANCODE_RETURN, KMOD_LALT), text("\r")}, &toggles).empty());
  EXPECT_EQ(toggles, 1);
  std::vector<Key> keys;
  EXPECT_EQ(kb.key_down(SDL_SCANCODE_RETURN, KMOD_LALT, true, keys), Command::none) << "held down: toggled once";
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(keys_of(kb, {down(SDL_SCANCODE_RETURN, KMOD_LCTRL)}), (std::vector<Key>{Key{0x0A, 0x1C}}));
}

// An input method's text committed after the events of the key before it
// were read (from its candidate window, or after a pause) is typed.
TEST(WindowKeys, AnInputMethodsTextInALaterBatchIsTyped) {
  const SDL_Scancode keys_that_type_nothing[] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_LEFT, SDL_SCANCODE_F3};
  for (SDL_Scancode code : keys_that_type_nothing) {
    WindowKeyboard kb;
    EXPECT_EQ(keys_of(kb, {down(code)}).size(), 1u) << code;
    EXPECT_EQ(keys_of(kb, {text("\u00e0")}), (std::vector<Key>{Key{0x85, 0}})) << code;
  }
}

TEST(WindowKeys, LosingFocusDropsAHalfComposedCode) {
  WindowKeyboard kb;
  std::vector<Key> keys;
  kb.key_down(SDL_SCANCODE_KP_6, KMOD_LALT, false, keys);
  kb.focus_lost();
  kb.key_up(SDL_SCANCODE_LALT, keys);
  kb.events_done(keys);
  EXPECT_TRUE(keys.empty());
  // And the next key types as usual.
  EXPECT_EQ(keys_of(kb, {down(SDL_SCANCODE_B), text("b")}), (std::vector<Key>{Key{'b', 0x30}}));
}

// The viewer reads Alt-F1's scan code 68h as a typed 'h', upper-cased to 48h:
// Up. Down and then Alt-F1 from the window move the marker down and back.
TEST(WindowKeys, TheViewerMovesWithTheWindowsKeys) {
  using namespace viewer_test;
  struct {
    std::vector<Event> events;
    Slot marker;
  } cases[] = {
      {{down(SDL_SCANCODE_SPACE), text(" "), down(SDL_SCANCODE_DOWN)}, {14, 11}},
      {{down(SDL_SCANCODE_SPACE), text(" "), down(SDL_SCANCODE_DOWN), down(SDL_SCANCODE_F1, KMOD_LALT)}, {14, 10}},
      {{down(SDL_SCANCODE_SPACE), text(" "), down(SDL_SCANCODE_DOWN), down(SDL_SCANCODE_F6, KMOD_LALT)}, {42, 11}},
  };
  for (const auto& c : cases) {
    WindowKeyboard kb;
    platform::TestMachine tm;
    std::uint64_t t = 100;
    for (const Key& k : keys_of(kb, c.events)) tm.host.key_at(t += 200, k);
    platform::RunResult r = tm.run(zelkview::main);
    ASSERT_TRUE(r.script_ended);
    expect_marker_at(tm.machine.vga, c.marker);
  }
}

}  // namespace
