// The input decoder: bytes from a terminal to DOS keystrokes. Typed text is
// UTF-8 and becomes code page 437; a character with no code page 437 form, or
// whose byte is a control code (a heart is 03h), and bytes that are no UTF-8
// become a refused character (a beep), never a control key. The escape sequences that xterm, VTE, kitty, Alacritty,
// rxvt, tmux/screen and the Linux console send for the extended keys become their scan codes. A lone Esc is told from
// the start of a sequence by time: the caller says when bytes arrived and when time has passed, so the decoder itself
// never reads a clock and never blocks.
//
// What the terminal says of itself in answer to a query (its device
// attributes, a cursor position, its size in pixels, a graphics reply) is
// kept apart as a report, never a key, whatever is typed around it. So is
// what answers a query another program made (a colour, a setting, a mode):
// a whole control string (OSC, DCS, APC, PM, SOS) and a sequence of a form
// no key sends are never keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/keyboard.h"
#include "platform/terminal/terminal_charset.h"

namespace platform::terminal {

// How long an Esc waits for the rest of a sequence.
inline constexpr std::uint64_t kEscTimeoutMicros = 25'000;
// How long an Esc waits for the rest while the terminal's answers to our
// queries are still to come: as long as the queries' own bound, so that an
// answer that comes late and split after its Esc (a slow link) is still
// read as an answer, not as the Esc key and typed text.
inline constexpr std::uint64_t kAnswerEscTimeoutMicros = 200'000;
// How long a graphics reply may pause between its bytes before what came is
// dropped as cut off: a reply that never ends holds up the keys no longer.
inline constexpr std::uint64_t kReplyGapMicros = 100'000;

// An answer of the terminal to one of our queries.
struct TerminalReport {
  enum class Kind {
    device_attributes,  // CSI ? Ps ; ... c: the primary device attributes
    cursor_position,    // CSI row ; column R, row 2 or more (row 1 is a modified F3)
    text_area_pixels,   // CSI 4 ; height ; width t
    cell_pixels,        // CSI 6 ; height ; width t
    graphics_limit,     // CSI ? 2 ; status ; width ; height S: XTSMGRAPHICS, the largest sixel image
    graphics,           // APC G ... ST: a reply of kitty's graphics protocol
  };
  static constexpr int kMaxParams = 24;
  static constexpr std::size_t kMaxText = 128;

  Kind kind = Kind::device_attributes;
  std::array<int, kMaxParams> params{};  // the numbers given, in order (each at most 99999)
  int count = 0;
  std::string text;  // graphics: what came between "G" and the terminator, cut at kMaxText
};

class InputDecoder {
 public:
  // Decodes `size` bytes that arrived at `now_us`, appending the keys found.
  // A sequence cut off at the end is kept for the next call.
  void feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_us, std::vector<machine::Key>& keys);

  // Settles what waits once its time is up: a lone Esc becomes the Esc key,
  // Esc [ and Esc O become Alt-[ and Alt-O, a cut-off sequence is dropped,
  // a cut-off character is refused (in UTF-8 on trust, read as Latin-1).
  void expire(std::uint64_t now_us, std::vector<machine::Key>& keys);

  // When expire() has something to settle, if anything waits.
  std::optional<std::uint64_t> deadline() const;

  // The reports decoded since the last call, oldest first (at most
  // kMaxReports are kept: a terminal that floods us loses the oldest).
  std::vector<TerminalReport> take_reports();

  // The terminal's answers are to come until the device attributes (the
  // last of them) arrive, or until `until_us` at the latest: meanwhile an
  // Esc waits kAnswerEscTimeoutMicros for the rest.
  void expect_answers(std::uint64_t until_us) { answers_until_us_ = until_us; }
  bool answers_expected(std::uint64_t now_us) const { return now_us < answers_until_us_; }

  // The character set typed text comes in: UTF-8 unless told otherwise; an
  // 8-bit set's upper half is read a byte a character.
  void set_charset(const TerminalCharset& charset) { charset_ = charset; }

 private:
  // Longer than any key's sequence or report; a longer one is dropped as it
  // arrives.
  static constexpr std::size_t kMaxPending = 96;
  static constexpr std::size_t kMaxReports = 16;

  void decode(std::vector<machine::Key>& keys, bool final);
  // Whether the byte last added is a parameter byte (0-9 : ; < = > ?) of a
  // CSI or SS3 sequence pending, after its introducer: it ends nothing, and
  // the sequence waits for its final byte without being read again.
  bool in_parameters() const;
  // Decodes one key or sequence at the start of pending_. Returns the bytes
  // used, or 0 when more bytes are needed.
  std::size_t decode_one(const std::uint8_t* p, std::size_t n, bool final, std::vector<machine::Key>& keys);

  // What one form at the start of p[0..n) comes to: the bytes it takes (0
  // when more are needed) and the key they make, if any. `final`: no more
  // bytes are coming for it.
  struct Step {
    explicit Step(std::size_t used_bytes = 0, std::optional<machine::Key> made = std::nullopt)
        : used(used_bytes), key(made) {}
    std::size_t used;
    std::optional<machine::Key> key;
  };
  // Which form p[0..n) starts with, decoded: a character typed, an Esc
  // alone, a sequence, Alt with a sequence, a control string, or Alt with a
  // key (Esc before what it types).
  Step form(const std::uint8_t* p, std::size_t n, bool final);
  // The forms, one each: a character typed (UTF-8 or the 8-bit set); an
  // Esc before a sequence, which is Alt with its key; a control string's
  // start; a CSI or SS3 sequence (an X10 mouse report and the Linux
  // console's CSI [ among them), a key or one of our reports.
  Step character(const std::uint8_t* p, std::size_t n, bool final) const;
  Step alt_sequence(const std::uint8_t* p, std::size_t n, bool final);
  std::optional<Step> control_string(const std::uint8_t* p, std::size_t n, bool final);
  Step sequence(const std::uint8_t* p, std::size_t n, bool final, bool alt);
  static Step x10_mouse(std::size_t n, bool final);
  static Step linux_function_key(const std::uint8_t* p, std::size_t n, bool final);

  std::array<std::uint8_t, kMaxPending> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t pending_since_us_ = 0;
  bool discarding_ = false;  // inside an over-long sequence, until its final byte

  // How long what is pending may wait for the rest of it.
  std::uint64_t pending_timeout() const;

  // A control string (ESC ] ... BEL, ESC P/_/^/X ... ESC \) being read: its
  // bytes never go to keys; a graphics reply's (ESC _ G) are kept as its
  // text. Returns true when `b` ended it and is to be decoded.
  bool string_byte(std::uint8_t b, std::uint64_t now_us);
  void end_string(bool complete);
  void report(TerminalReport r);
  bool in_string_ = false;
  bool graphics_string_ = false;  // the string is a graphics reply, to be reported
  bool string_escape_ = false;    // the last byte of the string was Esc
  std::uint64_t string_last_us_ = 0;
  std::string string_text_;
  std::vector<TerminalReport> reports_;
  TerminalCharset charset_ = TerminalCharset::utf8();
  std::uint64_t answers_until_us_ = 0;
};

}  // namespace platform::terminal
