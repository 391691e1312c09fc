#include "platform/terminal/terminal_charset.h"

#include <iconv.h>

#include <cstring>
#include <string_view>

#include "platform/text/cp437.h"

namespace platform::terminal {

namespace {

// A conversion by iconv, closed with its owner.
class Conversion {
 public:
  Conversion(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Conversion() {
    if (ok()) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in` whole into at most `out_size` bytes; the bytes written, or
  // -1 when it does not convert whole.
  int convert(const char* in, std::size_t in_size, char* out, std::size_t out_size) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(in);
    char* outp = out;
    std::size_t in_left = in_size, out_left = out_size;
    if (iconv(cd_, &inp, &in_left, &outp, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) return -1;
    if (iconv(cd_, nullptr, nullptr, &outp, &out_left) == static_cast<std::size_t>(-1)) return -1;
    return static_cast<int>(outp - out);
  }

 private:
  iconv_t cd_;
};

void put_utf32le(char32_t c, char* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
}

// A byte a terminal shows as a character: printable ASCII, or the upper
// half's graphic characters (80h-9Fh are the C1 control codes).
bool shows(unsigned char b) { return (b >= 0x20 && b < 0x7F) || b >= 0xA0; }

// The DEC special graphics character that draws `c`, or 0. The double and
// mixed lines of code page 437 are drawn as the single line of their shape.
char dec_graphic(char32_t c) {
  switch (c) {
    case 0x2666:
      return '`';  // ◆
    case 0x2591:   // ░
    case 0x2592:   // ▒
    case 0x2593:
      return 'a';  // ▓
    case 0x00B0:
      return 'f';  // °
    case 0x00B1:
      return 'g';  // ±
    case 0x2264:
      return 'y';  // ≤
    case 0x2265:
      return 'z';  // ≥
    case 0x03C0:
      return '{';  // π
    case 0x00A3:
      return '}';  // £
    case 0x00B7:
      return '~';  // ·
    case 0x2500:
    case 0x2550:
      return 'q';  // ─ ═
    case 0x2502:
    case 0x2551:
      return 'x';  // │ ║
    case 0x250C:
      return 'l';  // ┌
    case 0x2510:
      return 'k';  // ┐
    case 0x2514:
      return 'm';  // └
    case 0x2518:
      return 'j';  // ┘
    case 0x251C:
      return 't';  // ├
    case 0x2524:
      return 'u';  // ┤
    case 0x252C:
      return 'w';  // ┬
    case 0x2534:
      return 'v';  // ┴
    case 0x253C:
      return 'n';  // ┼
    default:
      break;
  }
  // ╒╓╔ ╕╖╗ ╘╙╚ ╛╜╝ ╞╟╠ ╡╢╣ ╤╥╦ ╧╨╩ ╪╫╬: three of each shape, in this order.
  if (c >= 0x2552 && c <= 0x256C) return "lkmjtuwvn"[(c - 0x2552) / 3];
  return 0;
}

// The letters and signs of 80h-AFh without their accents.
constexpr char kAccentless[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>";
static_assert(sizeof kAccentless == 0x30 + 1);

// The nearest ASCII for a glyph that neither the terminal's set nor the line
// drawing set has.
char nearest_ascii(std::uint8_t byte, char32_t c) {
  if (byte >= 0x80 && byte < 0xB0) return kAccentless[byte - 0x80];
  switch (c) {
    case 0x2588:
    case 0x2584:
    case 0x2580:
    case 0x258C:
    case 0x2590:
    case 0x25A0:
    case 0x25D8:
    case 0x25AC:
      return '#';  // █ ▄ ▀ ▌ ▐ ■ ◘ ▬
    case 0x263A:
    case 0x263B:
    case 0x25CB:
    case 0x25D9:
    case 0x2642:
    case 0x2640:
    case 0x263C:
      return 'o';  // ☺ ☻ ○ ◙ ♂ ♀ ☼
    case 0x2665:
    case 0x2666:
    case 0x2663:
    case 0x2660:
    case 0x2022:
    case 0x2219:
      return '*';  // ♥ ♦ ♣ ♠ • ∙
    case 0x266A:
    case 0x266B:
      return 'd';  // ♪ ♫
    case 0x2191:
    case 0x25B2:
    case 0x2302:
      return '^';  // ↑ ▲ ⌂
    case 0x2193:
    case 0x25BC:
      return 'v';  // ↓ ▼
    case 0x2192:
    case 0x25BA:
      return '>';  // → ►
    case 0x2190:
    case 0x25C4:
      return '<';  // ← ◄
    case 0x2195:
    case 0x21A8:
      return '|';  // ↕ ↨
    case 0x2194:
      return '-';  // ↔
    case 0x203C:
      return '!';  // ‼
    case 0x221F:
      return 'L';  // ∟
    case 0x2310:
    case 0x00AC:
      return '-';  // ⌐ ¬
    case 0x2261:
      return '=';  // ≡
    case 0x2248:
      return '~';  // ≈
    case 0x221E:
      return '8';  // ∞
    case 0x2229:
      return 'n';  // ∩
    case 0x221A:
      return 'v';  // √
    case 0x2320:
    case 0x2321:
      return '|';  // ⌠ ⌡
    case 0x00A0:
      return ' ';
    // The Greek letters and signs of E0h-FFh that an 8-bit set may lack.
    case 0x03B1:
      return 'a';  // α
    case 0x00DF:
      return 'B';  // ß
    case 0x0393:
      return 'G';  // Γ
    case 0x03A3:
      return 'E';  // Σ
    case 0x03C3:
      return 's';  // σ
    case 0x00B5:
      return 'u';  // µ
    case 0x03C4:
      return 't';  // τ
    case 0x03A6:
      return 'O';  // Φ
    case 0x0398:
      return 'O';  // Θ
    case 0x03A9:
      return 'O';  // Ω
    case 0x03B4:
      return 'd';  // δ
    case 0x03C6:
      return 'o';  // φ
    case 0x03B5:
      return 'e';  // ε
    case 0x207F:
      return 'n';  // ⁿ
    case 0x00B2:
      return '2';  // ²
    case 0x00F7:
      return '/';  // ÷
    default:
      return '?';
  }
}

}  // namespace

TerminalCharset TerminalCharset::utf8() {
  TerminalCharset set;
  const auto& utf8 = text::cp437::utf8_glyphs();
  for (std::size_t b = 0; b < 256; ++b) {
    set.glyphs_[b].length = utf8[b].length;
    std::memcpy(set.glyphs_[b].bytes, utf8[b].bytes, sizeof utf8[b].bytes);
  }
  return set;
}

TerminalCharset TerminalCharset::utf8_on_trust() {
  TerminalCharset set = utf8();
  set.on_trust_ = true;
  return set;
}

TerminalCharset TerminalCharset::eight_bit(const std::string& codeset) {
  TerminalCharset set;
  set.utf8_ = false;
  set.name_ = codeset;
  Conversion to_set(codeset.c_str(), "UTF-32LE");
  Conversion from_set("UTF-32LE", codeset.c_str());
  for (std::size_t b = 0; b < 256; ++b) {
    char32_t c = text::cp437::kGlyphs[b];
    Glyph& g = set.glyphs_[b];
    char in[4];
    put_utf32le(c, in);
    char out[8];
    if (c >= 0x20 && c < 0x7F) {
      g.bytes[0] = static_cast<char>(c);
    } else if (to_set.ok() && to_set.convert(in, 4, out, sizeof out) == 1 &&
               shows(static_cast<unsigned char>(out[0]))) {
      g.bytes[0] = out[0];
    } else if (char dec = dec_graphic(c)) {
      g.bytes[0] = dec;
      g.line_drawing = true;
    } else {
      g.bytes[0] = nearest_ascii(static_cast<std::uint8_t>(b), c);
    }
  }
  for (std::size_t i = 0; i < set.upper_.size(); ++i) {
    char byte = static_cast<char>(0x80 + i);
    char out[8];
    set.upper_[i] = 0;
    if (from_set.ok() && shows(static_cast<unsigned char>(byte)) && from_set.convert(&byte, 1, out, sizeof out) == 4) {
      char32_t c = 0;
      for (int k = 0; k < 4; ++k) c |= static_cast<char32_t>(static_cast<unsigned char>(out[k])) << (8 * k);
      set.upper_[i] = c;
    }
  }
  return set;
}

std::optional<char32_t> TerminalCharset::typed(std::uint8_t byte) const {
  if (utf8_ || byte < 0x80 || upper_[byte - 0x80] == 0) return std::nullopt;
  return upper_[byte - 0x80];
}

std::optional<char32_t> TerminalCharset::stray(std::uint8_t byte) const {
  if (!on_trust_ || byte < 0xA0) return std::nullopt;
  return static_cast<char32_t>(byte);  // Latin-1's upper half is Unicode's
}

namespace {

// True when `codeset` is a set of single bytes other than plain ASCII, that
// iconv knows: one that can name what a terminal's upper half shows.
bool is_eight_bit_set(const std::string& codeset) {
  Conversion from_set("UTF-32LE", codeset.c_str());
  if (!from_set.ok()) return false;
  int single = 0;
  for (int b = 0xA0; b < 0x100; ++b) {
    char byte = static_cast<char>(b);
    char out[8];
    if (from_set.convert(&byte, 1, out, sizeof out) == 4) ++single;
  }
  return single >= 48;  // most of A0h-FFh are characters by themselves
}

}  // namespace

TerminalCharset choose_charset(std::optional<bool> decodes_utf8, const std::string& codeset) {
  bool eight_bit_locale = is_eight_bit_set(codeset);
  if (decodes_utf8.value_or(!eight_bit_locale))
    return decodes_utf8 ? TerminalCharset::utf8() : TerminalCharset::utf8_on_trust();
  return TerminalCharset::eight_bit(eight_bit_locale ? codeset : "ISO-8859-1");
}

}  // namespace platform::terminal
