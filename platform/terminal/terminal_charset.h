// The character set a terminal shows and sends. Most terminals today are
// UTF-8, and every code page 437 glyph goes out as its Unicode form. One
// that is not (an xterm in a Latin-1 locale, a serial console) gets each glyph
// in what it has: the character itself where its 8-bit set holds it, box and
// line characters through the DEC special graphics set (ESC ( 0), and the
// nearest ASCII for the rest; the 8-bit characters it sends are read in the
// same set, so that a Latin-1 E9h types é (82h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/locale_codeset.h"

namespace platform::terminal {

class TerminalCharset {
 public:
  // A glyph as the terminal is sent it: 1 to 3 bytes, in the DEC line
  // drawing set when `line_drawing`.
  struct Glyph {
    std::uint8_t length = 1;
    char bytes[3] = {' ', 0, 0};
    bool line_drawing = false;
  };

  // Every glyph as its UTF-8 form.
  static TerminalCharset utf8();
  // UTF-8 taken on trust, for a terminal that did not show what it decodes
  // and a locale that names no 8-bit set: the same, but for a typed byte
  // that is no part of a UTF-8 character, which is taken as Latin-1's (the
  // set of xterm and the Linux console) rather than lost.
  static TerminalCharset utf8_on_trust();
  // A terminal of 8-bit characters whose upper half is `codeset`, named as
  // iconv names it ("ISO-8859-1", "KOI8-R", "ANSI_X3.4-1968" for plain
  // ASCII); a name iconv does not know gives plain ASCII.
  static TerminalCharset eight_bit(const std::string& codeset);

  bool is_utf8() const { return utf8_; }
  // The set's name, as given ("UTF-8" for UTF-8).
  const std::string& name() const { return name_; }
  const Glyph& glyph(std::uint8_t cp437_byte) const { return glyphs_[cp437_byte]; }
  // The character an 8-bit byte (80h-FFh) from the terminal stands for; none
  // for the C1 control codes (80h-9Fh) and what the set leaves unassigned.
  std::optional<char32_t> typed(std::uint8_t byte) const;
  // The character a byte that is no part of a UTF-8 character stands for, in
  // UTF-8 taken on trust: Latin-1's, but none for its C1 control codes;
  // always none in UTF-8 the terminal showed.
  std::optional<char32_t> stray(std::uint8_t byte) const;

 private:
  bool utf8_ = true;
  bool on_trust_ = false;  // UTF-8 the terminal never showed
  std::string name_ = "UTF-8";
  std::array<Glyph, 256> glyphs_{};
  std::array<char32_t, 128> upper_{};  // 80h-FFh as characters; 0 for none
};

// The set to use for a terminal: `decodes_utf8` is what the terminal itself
// showed (nullopt where it did not answer). A terminal that is not UTF-8 is
// taken to have the locale's 8-bit set, or Latin-1 (xterm's and the Linux
// console's) where the locale names none; one that did not answer is UTF-8
// unless the locale names an 8-bit set (UTF-8 on trust).
TerminalCharset choose_charset(std::optional<bool> decodes_utf8, const std::string& codeset);

}  // namespace platform::terminal
