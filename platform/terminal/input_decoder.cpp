#include "platform/terminal/input_decoder.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/machine/pc_keyboard.h"
#include "platform/terminal/sequences.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace platform::terminal {

namespace {

using text::ascii::kEsc;

// What each key gives comes from the PC keyboard's table; this decoder only
// tells which key a terminal's bytes stand for.
constexpr machine::PcKey kUp = machine::PcKey::Up, kDown = machine::PcKey::Down, kRight = machine::PcKey::Right,
                         kLeft = machine::PcKey::Left, kHome = machine::PcKey::Home, kEnd = machine::PcKey::End,
                         kPgUp = machine::PcKey::PgUp, kPgDn = machine::PcKey::PgDn, kIns = machine::PcKey::Ins,
                         kDel = machine::PcKey::Del, kCentre = machine::PcKey::Keypad5, kBackTab = machine::PcKey::Tab;
constexpr machine::PcKey function_key(int n) {
  return static_cast<machine::PcKey>(static_cast<int>(machine::PcKey::F1) + n - 1);
}

// Modifiers as xterm encodes them: parameter m = 1 + the bits.
struct Mods {
  bool shift = false, alt = false, ctrl = false;
};
constexpr Mods mods_from_param(int m) {
  int bits = m > 1 ? m - 1 : 0;
  return Mods{(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};  // Meta counts as Alt
}

constexpr machine::KeyPress press(machine::PcKey k, Mods m = {}) {
  return machine::KeyPress{k, machine::Modifiers{.shift = m.shift, .ctrl = m.ctrl, .alt = m.alt}};
}

// ---- Keys with a character.

// A character typed as itself: its code page 437 byte, or refused when it has
// none or its byte is a control code (only keys make those).
machine::Key typed_key(char32_t c) { return machine::typed_character(c).value_or(machine::Key::refused_character()); }

// The control bytes that are not Ctrl with a letter, and the key each stands for.
struct ControlByte {
  std::uint8_t byte;
  machine::PcKey key;
  bool ctrl;
};
constexpr ControlByte kControlBytes[] = {
    {0x00, machine::PcKey::Digit2, true},  // Ctrl-@
    {0x08, machine::PcKey::Backspace, false},
    {0x7F, machine::PcKey::Backspace, false},  // whichever byte the terminal sends for it
    {0x09, machine::PcKey::Tab, false},
    {0x0A, machine::PcKey::Enter, true},  // Ctrl-Enter (raw mode: Enter itself is CR)
    {0x0D, machine::PcKey::Enter, false},
    {0x1B, machine::PcKey::Esc, false},
    {0x1C, machine::PcKey::Backslash, true},
    {0x1D, machine::PcKey::RightBracket, true},
    {0x1E, machine::PcKey::Digit6, true},  // Ctrl-^
    {0x1F, machine::PcKey::Minus, true},   // Ctrl-_
};

// The key that sends a byte below 80h on its own.
std::optional<machine::KeyPress> key_of_byte(char32_t b) {
  for (const ControlByte& c : kControlBytes)
    if (c.byte == b) return machine::KeyPress{c.key, machine::Modifiers{.ctrl = c.ctrl}};
  if (b >= 0x01 && b <= 0x1A)  // Ctrl-A ... Ctrl-Z
    return machine::KeyPress{static_cast<machine::PcKey>(static_cast<int>(machine::PcKey::A) + static_cast<int>(b) - 1),
                             machine::Modifiers{.ctrl = true}};
  return machine::key_typing(b);
}

std::optional<machine::Key> ascii_key(std::uint8_t b) {
  std::optional<machine::KeyPress> pressed = key_of_byte(b);
  return pressed ? keystroke(*pressed) : std::nullopt;
}

// Alt and a character: the Alt column of the key that types it. A control
// code sent with Alt stands for no key of its own.
std::optional<machine::Key> alt_key(char32_t c) {
  std::optional<machine::KeyPress> pressed = key_of_byte(c);
  if (!pressed || pressed->mods.ctrl) return std::nullopt;
  return keystroke(pressed->key, machine::Modifiers{.alt = true});
}

// A Unicode character typed with modifiers (kitty's CSI u, xterm's
// modifyOtherKeys): what the same key gives on a PC keyboard. Ctrl counts
// where it makes a control code (the letters, Tab, Enter, Backspace, 2 and @;
// Ctrl-Space is NUL, as terminals send it), Shift on the keys that type no
// character; a character is otherwise typed as itself, its Shift already in it.
std::optional<machine::Key> character_key(char32_t c, Mods m) {
  if (m.alt) return alt_key(c >= U'A' && c <= U'Z' ? c + 0x20 : c);
  if (m.ctrl && c == U' ') c = U'@';
  std::optional<machine::KeyPress> pressed = key_of_byte(c);
  if (!pressed) return typed_key(c);
  machine::PcKey k = pressed->key;
  bool control_key = k == machine::PcKey::Tab || k == machine::PcKey::Enter || k == machine::PcKey::Backspace;
  if (control_key || (k >= machine::PcKey::A && k <= machine::PcKey::Z) || k == machine::PcKey::Digit2)
    pressed->mods.ctrl |= m.ctrl;
  if (control_key) pressed->mods.shift |= m.shift;
  return keystroke(*pressed);
}

// ---- Escape sequences.

struct Sequence {
  std::uint8_t final_byte = 0;
  std::array<int, TerminalReport::kMaxParams> params{};
  int count = 0;            // parameters given
  bool private_ = false;    // a <, =, > or ? marker or an intermediate byte: a report, not a key
  std::uint8_t marker = 0;  // the marker, when one was given
};

enum class Parse { complete, incomplete, malformed };

// Parses the parameters and final byte of a CSI or SS3 body at p[0..n).
// Sets `used` to the body's length when complete, or to the bytes before
// the offending byte when malformed.
Parse parse_body(const std::uint8_t* p, std::size_t n, Sequence& seq, std::size_t& used) {
  int current = 0;
  bool any = false;
  bool in_sub = false;  // a ':' sub-parameter, which no key needs
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = p[i];
    if (b >= '0' && b <= '9') {
      if (!in_sub) current = std::min(current * 10 + (b - '0'), 99999);
      any = true;
    } else if (b == ';') {
      if (seq.count < TerminalReport::kMaxParams) seq.params[static_cast<std::size_t>(seq.count++)] = current;
      current = 0, any = false, in_sub = false;
    } else if (b == ':') {
      in_sub = true;
    } else if (b >= 0x3C && b <= 0x3F) {
      seq.private_ = true;
      seq.marker = b;
    } else if (b == '$' && i > 0 && !seq.private_ && seq.count == 0) {
      // rxvt marks a shifted key with '$' as its last byte (CSI 2 $). A '$'
      // after a marker or a second number is an intermediate byte, as in a
      // mode's report (CSI ? 2026 ; 2 $ y).
      seq.final_byte = b;
    } else if (b >= 0x20 && b <= 0x2F) {
      // An intermediate byte: no key has one.
      seq.private_ = true;
    } else if (b >= 0x40 && b <= 0x7E) {
      seq.final_byte = b;
    } else {
      used = i;
      return Parse::malformed;
    }
    if (seq.final_byte != 0) {
      if ((any || seq.count > 0) && seq.count < TerminalReport::kMaxParams)
        seq.params[static_cast<std::size_t>(seq.count++)] = current;
      used = i + 1;
      return Parse::complete;
    }
  }
  return Parse::incomplete;
}

int param(const Sequence& s, int i, int fallback) {
  return i < s.count && s.params[static_cast<std::size_t>(i)] != 0 ? s.params[static_cast<std::size_t>(i)] : fallback;
}

// The terminal's answer that a sequence is, if it is one. A cursor position
// on the first row looks like a modified F3 (CSI 1 ; m R) and is taken as
// that key: our own query puts the cursor lower.
std::optional<TerminalReport> report_of(const Sequence& s) {
  using Kind = TerminalReport::Kind;
  TerminalReport r;
  if (s.marker == '?' && s.final_byte == 'c') {
    r.kind = Kind::device_attributes;
  } else if (s.marker == '?' && s.final_byte == 'S' && s.count == 4 && s.params[0] == 2) {
    r.kind = Kind::graphics_limit;
  } else if (s.private_) {
    return std::nullopt;
  } else if (s.final_byte == 'R' && s.count == 2 && s.params[0] >= 2) {
    r.kind = Kind::cursor_position;
  } else if (s.final_byte == 't' && s.count == 3 && (s.params[0] == 4 || s.params[0] == 6)) {
    r.kind = s.params[0] == 4 ? Kind::text_area_pixels : Kind::cell_pixels;
  } else {
    return std::nullopt;
  }
  r.params = s.params;
  r.count = s.count;
  return r;
}

// The key of a tilde-style code: CSI n ~ (and rxvt's $ ^ @ endings).
std::optional<machine::PcKey> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(n - 11);
    case 23:
    case 24:
      return function_key(n - 12);
    default:
      return std::nullopt;
  }
}

// Cursor-block and F1-F4 keys named by a final letter (CSI or SS3).
std::optional<machine::PcKey> letter_key(std::uint8_t f) {
  switch (f) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'E':
    case 'G':  // keypad 5: xterm sends E, the Linux console G
      return kCentre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(f - 'P' + 1);
    case 'Z':
      return kBackTab;
    default:
      return std::nullopt;
  }
}

// xterm's modifyOtherKeys (CSI 27 ; m ; code ~) and kitty's keys (CSI code
// ; m u): a character typed with modifiers, its Alt among them.
bool is_character_form(const Sequence& s) {
  return !s.private_ && (s.final_byte == 'u' || (s.final_byte == '~' && s.params[0] == 27 && s.count >= 3));
}
std::optional<machine::Key> csi_character(const Sequence& s) {
  if (s.final_byte == 'u') return character_key(static_cast<char32_t>(s.params[0]), mods_from_param(param(s, 1, 1)));
  return character_key(static_cast<char32_t>(s.params[2]), mods_from_param(s.params[1]));
}

// A cursor, editing or function key as CSI gives it: xterm's CSI n ; m ~ and
// CSI 1 ; m letter, rxvt's CSI n $ ^ @ and its Shift-arrows CSI a-d.
std::optional<machine::KeyPress> csi_press(const Sequence& s) {
  if (s.private_ && s.final_byte != '$') return std::nullopt;
  Mods m = mods_from_param(param(s, 1, 1));
  switch (s.final_byte) {
    case '~':
      if (auto k = tilde_key(s.params[0])) return press(*k, m);
      return std::nullopt;
    case '$':  // rxvt: Shift
    case '^':  // rxvt: Ctrl
    case '@':  // rxvt: Ctrl+Shift
      if (auto k = tilde_key(s.params[0])) return press(*k, Mods{s.final_byte != '^', false, s.final_byte != '$'});
      return std::nullopt;
    case 'a':  // rxvt: Shift-arrows, which have no codes of their own
    case 'b':
    case 'c':
    case 'd':
      return press(*letter_key(static_cast<std::uint8_t>(s.final_byte - 'a' + 'A')));
    default:
      if (auto k = letter_key(s.final_byte)) {
        if (s.final_byte == 'Z') m.shift = true;
        return press(*k, m);
      }
      return std::nullopt;
  }
}

// A key as SS3 gives it: the cursor keys and F1-F4 in application mode, and
// the keypad's.
std::optional<machine::KeyPress> ss3_press(const Sequence& s) {
  // Old forms put the modifier alone (SS3 5 A), newer ones after a 1 (SS3 1;5 A).
  Mods m = mods_from_param(s.count >= 2 ? param(s, 1, 1) : param(s, 0, 1));
  std::uint8_t f = s.final_byte;
  if (f >= 'a' && f <= 'd')
    return press(*letter_key(static_cast<std::uint8_t>(f - 'a' + 'A')), Mods{false, false, true});
  if (f == 'M') return key_of_byte(0x0D);  // keypad Enter
  // The keypad in application mode: SS3 j..y are * + , - . / 0-9, SS3 X is =.
  constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (f >= 'j' && f <= 'y') return key_of_byte(static_cast<std::uint8_t>(kKeypad[static_cast<std::size_t>(f - 'j')]));
  if (f == 'X') return key_of_byte('=');
  if (auto k = letter_key(f)) return press(*k, m);
  return std::nullopt;
}

// A key after an Esc of its own (ESC ESC [ ..., as rxvt and some tmux
// setups send Alt with a sequence): an extended key that its modifiers leave
// as it is unmodified (none, or Shift with a grey key) gives its Alt column,
// where the PC keyboard has one; any other key stays as its sequence gave it.
std::optional<machine::Key> with_alt(machine::KeyPress pressed) {
  std::optional<machine::Key> key = keystroke(pressed);
  if (!key || key->ascii != 0 || key != keystroke(pressed.key)) return key;
  std::optional<machine::Key> alt = keystroke(pressed.key, machine::Modifiers{.alt = true});
  return alt ? alt : key;
}

}  // namespace

std::uint64_t InputDecoder::pending_timeout() const {
  return answers_expected(pending_since_us_) ? kAnswerEscTimeoutMicros : kEscTimeoutMicros;
}

std::optional<std::uint64_t> InputDecoder::deadline() const {
  if (in_string_) return string_last_us_ + kReplyGapMicros;
  if (pending_size_ == 0) return std::nullopt;
  return pending_since_us_ + pending_timeout();
}

std::vector<TerminalReport> InputDecoder::take_reports() { return std::exchange(reports_, {}); }

void InputDecoder::report(TerminalReport r) {
  if (r.kind == TerminalReport::Kind::device_attributes) answers_until_us_ = 0;  // the last answer has come
  if (reports_.size() == kMaxReports) reports_.erase(reports_.begin());
  reports_.push_back(std::move(r));
}

void InputDecoder::end_string(bool complete) {
  in_string_ = false;
  string_escape_ = false;
  if (complete && graphics_string_) {
    TerminalReport r;
    r.kind = TerminalReport::Kind::graphics;
    r.text = std::move(string_text_);
    report(std::move(r));
  }
  string_text_.clear();
}

bool InputDecoder::string_byte(std::uint8_t b, std::uint64_t now_us) {
  string_last_us_ = now_us;
  if (string_escape_) {
    // ESC \ ends the string; Esc with anything else cuts it off and starts
    // a sequence of its own.
    end_string(b == '\\');
    if (b == '\\') return false;
    pending_since_us_ = now_us;
    pending_[pending_size_++] = kEsc;
    return true;
  }
  switch (b) {
    case kEsc:
      string_escape_ = true;
      return false;
    case 0x07:  // BEL, which some terminals end a string with
      end_string(true);
      return false;
    case 0x18:  // CAN and SUB cancel a string
    case 0x1A:
      end_string(false);
      return false;
    default:
      if (string_text_.size() < TerminalReport::kMaxText) string_text_ += static_cast<char>(b);
      return false;
  }
}

void InputDecoder::feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_us,
                        std::vector<machine::Key>& keys) {
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t b = data[i];
    if (in_string_ && !string_byte(b, now_us)) continue;
    if (discarding_) {
      if (b == kEsc) {
        discarding_ = false;
      } else {
        if (b >= 0x40 && b <= 0x7E) discarding_ = false;
        continue;
      }
    }
    if (pending_size_ == 0) pending_since_us_ = now_us;
    pending_[pending_size_++] = b;
    if (!in_parameters()) decode(keys, false);
    if (pending_size_ == kMaxPending) {
      // No key's sequence is this long: drop it up to its end.
      pending_size_ = 0;
      discarding_ = true;
    }
  }
}

void InputDecoder::expire(std::uint64_t now_us, std::vector<machine::Key>& keys) {
  if (in_string_ && now_us >= string_last_us_ + kReplyGapMicros) end_string(false);  // cut off: dropped
  if (pending_size_ == 0 || now_us < pending_since_us_ + pending_timeout()) return;
  decode(keys, true);
}

bool InputDecoder::in_parameters() const {
  const std::size_t last = pending_size_ - 1;
  const std::uint8_t b = pending_[last];
  if (b < 0x30 || b > 0x3F || pending_size_ < 3 || pending_[0] != kEsc) return false;
  const std::size_t at = pending_[1] == kEsc ? 1 : 0;  // after an Esc of Alt's
  const std::uint8_t introducer = pending_[at + 1];
  if (last < at + 2 || (introducer != '[' && introducer != 'O')) return false;
  return introducer == 'O' || (pending_[at + 2] != 'M' && pending_[at + 2] != '[');
}

void InputDecoder::decode(std::vector<machine::Key>& keys, bool final) {
  std::size_t start = 0;
  while (start < pending_size_ && !in_string_) {
    std::size_t used = decode_one(pending_.data() + start, pending_size_ - start, final, keys);
    if (used == 0) break;
    start += used;
  }
  if (start == 0) return;
  std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(start),
            pending_.begin() + static_cast<std::ptrdiff_t>(pending_size_), pending_.begin());
  pending_size_ -= start;
}

std::size_t InputDecoder::decode_one(const std::uint8_t* p, std::size_t n, bool final,
                                     std::vector<machine::Key>& keys) {
  const Step step = form(p, n, final);
  if (step.key) keys.push_back(*step.key);
  return step.used;
}

InputDecoder::Step InputDecoder::form(const std::uint8_t* p, std::size_t n, bool final) {
  if (p[0] != kEsc) return character(p, n, final);
  if (n == 1) return final ? Step{1, ascii_key(kEsc)} : Step{};
  if (p[1] == '[' || p[1] == 'O') return sequence(p, n, final, false);
  if (p[1] == kEsc) return alt_sequence(p, n, final);
  if (std::optional<Step> string = control_string(p, n, final)) return *string;
  // Alt with a key: Esc before what it types. Before a character that is
  // not ASCII, no key's: the character alone.
  if (p[1] >= 0x80) return Step{1};
  return Step{2, alt_key(p[1])};
}

InputDecoder::Step InputDecoder::character(const std::uint8_t* p, std::size_t n, bool final) const {
  if (p[0] < 0x80) return Step{1, ascii_key(p[0])};
  if (!charset_.is_utf8()) {
    std::optional<char32_t> c = charset_.typed(p[0]);
    return Step{1, c ? typed_key(*c) : machine::Key::refused_character()};
  }
  std::size_t used = 0;
  char32_t cp = text::utf8::decode(p, n, used);
  if (used == 0 && !final) return Step{};  // cut off: wait for the rest
  if (used > 1) return Step{used, typed_key(cp)};
  // A byte that is no part of a character, or a character cut off for
  // good: a Latin-1 character where UTF-8 was only taken on trust, else
  // refused (a beep); a cut-off one is refused whole.
  std::optional<char32_t> c = charset_.stray(p[0]);
  return Step{c || used == 1 ? 1 : n, c ? typed_key(*c) : machine::Key::refused_character()};
}

InputDecoder::Step InputDecoder::alt_sequence(const std::uint8_t* p, std::size_t n, bool final) {
  // ESC ESC: Alt with a sequence (rxvt, some tmux setups), else two Escs.
  if (n >= 3 && (p[2] == '[' || p[2] == 'O')) {
    Step step = sequence(p + 1, n - 1, final, true);
    if (step.used != 0) ++step.used;
    return step;
  }
  if (n == 2 && !final) return Step{};
  return Step{1, ascii_key(kEsc)};
}

std::optional<InputDecoder::Step> InputDecoder::control_string(const std::uint8_t* p, std::size_t n, bool final) {
  // A control string: an OSC (ESC ]), DCS (ESC P), APC (ESC _), PM (ESC ^)
  // or SOS (ESC X) and what follows, read up to its end and never typed: a
  // reply of kitty's graphics protocol (ESC _ G) is reported, any other
  // (what answers another program's query) dropped. Alone, the introducer
  // was Alt with that key, and so it is before an Esc or a control code,
  // which no string's body starts with.
  std::uint8_t introducer = p[1];
  if (!seq::introduces_string(introducer)) return std::nullopt;
  if (n == 2) return final ? std::nullopt : std::optional<Step>(Step{});
  if (p[2] < 0x20 || p[2] == 0x7F) return std::nullopt;
  in_string_ = true;
  graphics_string_ = introducer == '_' && p[2] == 'G';
  string_escape_ = false;
  string_last_us_ = pending_since_us_;
  string_text_.clear();
  return Step{3};  // the text of a reply we read starts after its "G"; the others' is dropped
}

// An X10 mouse report, CSI M and three bytes of any value: consumed whole,
// so that its bytes are never read as keys.
InputDecoder::Step InputDecoder::x10_mouse(std::size_t n, bool final) {
  constexpr std::size_t kReport = 6;
  if (n < kReport) return final ? Step{n} : Step{};
  return Step{kReport};
}

// The Linux console's F1-F5: CSI [ A .. CSI [ E (an Esc before it adds no
// Alt: no terminal sends one so).
InputDecoder::Step InputDecoder::linux_function_key(const std::uint8_t* p, std::size_t n, bool final) {
  if (n == 3) return final ? Step{n} : Step{};
  if (p[3] >= 'A' && p[3] <= 'E') return Step{4, keystroke(function_key(p[3] - 'A' + 1))};
  return Step{4};
}

InputDecoder::Step InputDecoder::sequence(const std::uint8_t* p, std::size_t n, bool final, bool alt) {
  const std::uint8_t introducer = p[1];
  if (introducer == '[' && n >= 3 && p[2] == 'M') return x10_mouse(n, final);
  if (introducer == '[' && n >= 3 && p[2] == '[') return linux_function_key(p, n, final);
  Sequence parsed;
  std::size_t used = 0;
  switch (parse_body(p + 2, n - 2, parsed, used)) {
    case Parse::incomplete:
      if (!final) return Step{};
      // Time is up: Esc [ or Esc O alone was Alt with that key; anything
      // longer was a sequence cut off, dropped.
      return Step{n, n == 2 ? alt_key(introducer) : std::nullopt};
    case Parse::malformed:
      return Step{2 + used};  // dropped; the byte that broke it comes next
    case Parse::complete:
      break;
  }
  used += 2;
  if (introducer == '[' && !alt) {
    if (std::optional<TerminalReport> r = report_of(parsed)) {
      report(std::move(*r));
      return Step{used};
    }
  }
  if (introducer == '[' && is_character_form(parsed)) return Step{used, csi_character(parsed)};
  std::optional<machine::KeyPress> pressed = introducer == '[' ? csi_press(parsed) : ss3_press(parsed);
  if (!pressed) return Step{used};
  return Step{used, alt ? with_alt(*pressed) : keystroke(*pressed)};
}

}  // namespace platform::terminal
