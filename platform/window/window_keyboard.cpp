#include "platform/window/window_keyboard.h"

#include "platform/text/utf8.h"

namespace platform::window {

namespace {

struct Position {
  SDL_Scancode code;
  machine::PcKey key;
};
// The positions whose SDL scan codes do not run parallel to PcKey.
constexpr Position kPositions[] = {
    {SDL_SCANCODE_MINUS, machine::PcKey::Minus},
    {SDL_SCANCODE_EQUALS, machine::PcKey::Equals},
    {SDL_SCANCODE_LEFTBRACKET, machine::PcKey::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, machine::PcKey::RightBracket},
    {SDL_SCANCODE_SEMICOLON, machine::PcKey::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, machine::PcKey::Apostrophe},
    {SDL_SCANCODE_GRAVE, machine::PcKey::Grave},
    {SDL_SCANCODE_BACKSLASH, machine::PcKey::Backslash},
    {SDL_SCANCODE_NONUSHASH, machine::PcKey::Backslash},  // the same position on a 102-key board
    {SDL_SCANCODE_COMMA, machine::PcKey::Comma},
    {SDL_SCANCODE_PERIOD, machine::PcKey::Period},
    {SDL_SCANCODE_SLASH, machine::PcKey::Slash},
    {SDL_SCANCODE_SPACE, machine::PcKey::Space},
    {SDL_SCANCODE_RETURN, machine::PcKey::Enter},
    {SDL_SCANCODE_ESCAPE, machine::PcKey::Esc},
    {SDL_SCANCODE_TAB, machine::PcKey::Tab},
    {SDL_SCANCODE_BACKSPACE, machine::PcKey::Backspace},
    {SDL_SCANCODE_UP, machine::PcKey::Up},
    {SDL_SCANCODE_DOWN, machine::PcKey::Down},
    {SDL_SCANCODE_LEFT, machine::PcKey::Left},
    {SDL_SCANCODE_RIGHT, machine::PcKey::Right},
    {SDL_SCANCODE_HOME, machine::PcKey::Home},
    {SDL_SCANCODE_END, machine::PcKey::End},
    {SDL_SCANCODE_PAGEUP, machine::PcKey::PgUp},
    {SDL_SCANCODE_PAGEDOWN, machine::PcKey::PgDn},
    {SDL_SCANCODE_INSERT, machine::PcKey::Ins},
    {SDL_SCANCODE_DELETE, machine::PcKey::Del},
    {SDL_SCANCODE_KP_0, machine::PcKey::Keypad0},
    {SDL_SCANCODE_KP_PERIOD, machine::PcKey::KeypadPeriod},
    {SDL_SCANCODE_KP_PLUS, machine::PcKey::KeypadPlus},
    {SDL_SCANCODE_KP_MINUS, machine::PcKey::KeypadMinus},
    {SDL_SCANCODE_KP_MULTIPLY, machine::PcKey::KeypadStar},
    {SDL_SCANCODE_KP_DIVIDE, machine::PcKey::KeypadSlash},
    {SDL_SCANCODE_KP_ENTER, machine::PcKey::KeypadEnter},
};

machine::PcKey offset(machine::PcKey first, int n) { return static_cast<machine::PcKey>(static_cast<int>(first) + n); }

constexpr bool is_typing_key(machine::PcKey k) { return k <= machine::PcKey::Space; }
constexpr bool is_alt(SDL_Scancode c) { return c == SDL_SCANCODE_LALT || c == SDL_SCANCODE_RALT; }

// Whether `c` is what the key types by itself or with Shift (the right Alt of
// a US keyboard types nothing else, an AltGr does).
bool is_own_character(machine::PcKey key, char32_t c) {
  for (machine::Modifiers m : {machine::Modifiers{}, machine::Modifiers{.shift = true}}) {
    std::optional<machine::Key> k = keystroke(key, m);
    if (k && k->ascii == c) return true;
  }
  return false;
}

// A character the layout typed, or a refused one where it has no code page
// 437 form or its code is a control code: line input rings the bell for it.
machine::Key typed_key(char32_t c) { return machine::typed_character(c).value_or(machine::Key::refused_character()); }

}  // namespace

std::optional<machine::PcKey> pc_key_at(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return offset(machine::PcKey::A, code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return offset(machine::PcKey::Digit1, code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return offset(machine::PcKey::F1, code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return offset(machine::PcKey::Keypad1, code - SDL_SCANCODE_KP_1);
  for (const Position& p : kPositions)
    if (p.code == code) return p.key;
  return std::nullopt;
}

machine::Modifiers modifiers_of(std::uint16_t sdl_mod) {
  return machine::Modifiers{.shift = (sdl_mod & KMOD_SHIFT) != 0,
                            .ctrl = (sdl_mod & KMOD_CTRL) != 0,
                            .alt = (sdl_mod & KMOD_ALT) != 0,
                            .caps_lock = (sdl_mod & KMOD_CAPS) != 0,
                            .num_lock = (sdl_mod & KMOD_NUM) != 0};
}

WindowKeyboard::Command WindowKeyboard::key_down(SDL_Scancode code, std::uint16_t sdl_mod, bool repeat,
                                                 std::vector<machine::Key>& keys) {
  settle(keys);
  std::optional<machine::PcKey> key = pc_key_at(code);
  machine::Modifiers mods = modifiers_of(sdl_mod);
  if (!key) {
    // A modifier, or a key the PC keyboard lacks: what text it types, if any,
    // is the layout's, but not with Ctrl or Alt held.
    if (!is_alt(code) && code != SDL_SCANCODE_LCTRL && code != SDL_SCANCODE_RCTRL)
      text_ = mods.ctrl || mods.alt ? Text::drop : Text::take;
    return Command::none;
  }
  last_key_ = *key;
  text_ = Text::drop;
  if (mods.alt && (*key == machine::PcKey::Enter || *key == machine::PcKey::KeypadEnter)) {
    return repeat ? Command::none : Command::toggle_full_screen;
  }
  if (mods.alt && !mods.ctrl && *key >= machine::PcKey::Keypad0 && *key <= machine::PcKey::Keypad9) {
    if (!repeat)
      composed_ =
          composed_.value_or(0) * 10 + static_cast<unsigned>(*key) - static_cast<unsigned>(machine::PcKey::Keypad0);
    return Command::none;
  }
  if (is_typing_key(*key) && !mods.ctrl && !mods.alt) {
    text_ = Text::take;  // the character comes as text, in the layout's form
    return Command::none;
  }
  std::optional<machine::Key> k = keystroke(*key, mods);
  if (is_typing_key(*key) && mods.alt && !mods.ctrl && (sdl_mod & KMOD_LALT) == 0) {
    // Right Alt alone: a US keyboard's Alt, or a European layout's AltGr.
    waiting_ = k;
    text_ = Text::decide;
    return Command::none;
  }
  if (k) keys.push_back(*k);
  return Command::none;
}

void WindowKeyboard::key_up(SDL_Scancode code, std::vector<machine::Key>& keys) {
  if (text_ == Text::drop) text_ = Text::take;
  if (!is_alt(code) || !composed_) return;
  // Releasing Alt stores the composed code, modulo 256 as the BIOS keeps it.
  auto c = static_cast<std::uint8_t>(*composed_ % 256);
  composed_.reset();
  if (c != 0) keys.push_back(machine::Key{c, 0});
}

void WindowKeyboard::text(std::string_view utf8, std::vector<machine::Key>& keys) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  std::size_t n = utf8.size();
  while (n > 0) {
    std::size_t used = 0;
    char32_t c = text::utf8::decode(p, n, used);
    if (used == 0) break;  // cut off: SDL hands whole characters, so nothing is lost
    p += used, n -= used;
    if (text_ == Text::drop) continue;
    if (text_ == Text::decide) {
      text_ = Text::drop;
      bool altgr = !is_own_character(last_key_, c);
      std::optional<machine::Key> k = altgr ? typed_key(c) : waiting_;
      waiting_.reset();
      if (k) keys.push_back(*k);
      continue;
    }
    keys.push_back(typed_key(c));
  }
}

void WindowKeyboard::events_done(std::vector<machine::Key>& keys) {
  settle(keys);
  text_ = Text::take;
}

void WindowKeyboard::settle(std::vector<machine::Key>& keys) {
  if (text_ != Text::decide) return;
  text_ = Text::drop;
  if (waiting_) keys.push_back(*waiting_);
  waiting_.reset();
}

void WindowKeyboard::focus_lost() {
  text_ = Text::take;
  waiting_.reset();
  composed_.reset();
}

}  // namespace platform::window
