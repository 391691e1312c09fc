/*
 * Turns code page 437 bytes into UTF-8 through kGlyphs, either as a table of all 256 glyphs or as
 * running text. Both go through the same encoder.
 */
#include "platform/text/cp437.h"

namespace platform::text::cp437 {

// Writes one to four bytes without a terminator and returns the end, so `out` needs room for four.
// U+00E9 becomes C3 A9.
char* put_utf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

const std::array<Utf8Glyph, 256>& utf8_glyphs() {
  // Built once, on the first call; the returned reference stays valid afterwards.
  static const std::array<Utf8Glyph, 256> table = [] {
    std::array<Utf8Glyph, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) {
      char buf[4];
      char* end = put_utf8(kGlyphs[b], buf);
      t[b].length = static_cast<std::uint8_t>(end - buf);
      for (int i = 0; i < t[b].length; ++i) t[b].bytes[i] = buf[i];
    }
    return t;
  }();
  return table;
}

std::string readable_lines(std::string_view bytes) {
  std::string out;
  char glyph[4];
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    // Other bytes below 0x20 are dropped, carriage returns among them, so "A\r\n" comes out as "A"
    // once the single final newline is removed.
    if (b == '\n' || b == '\t') {
      out += c;
    } else if (b >= 0x20) {
      out.append(glyph, put_utf8(kGlyphs[b], glyph));
    }
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace platform::text::cp437
