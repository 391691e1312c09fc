/*
 * Turns the cells of an emulated text screen into strings. Two of the functions map each character
 * byte through the code page 437 glyph table to UTF-8, while the third returns the raw bytes of a
 * run of cells. The screen is only read.
 */
#include "platform/headless/screen_dump.h"

#include <cstdio>

#include "platform/text/cp437.h"

namespace platform::headless {

std::string dump_screen(const machine::VgaText& vga) {
  std::string out;
  const auto& glyphs = text::cp437::utf8_glyphs();
  for (int row = 0; row < machine::kRows; ++row) {
    out += '|';
    for (int col = 0; col < machine::kColumns; ++col) {
      const auto& g = glyphs[vga.at(col, row).ch];
      out.append(g.bytes, g.length);
    }
    out += "|\n";
  }
  for (int row = 0; row < machine::kRows; ++row) {
    // Two hex digits and the terminating NUL fit, and snprintf is bounded by the array in any
    // case.
    char hex[4];
    for (int col = 0; col < machine::kColumns; ++col) {
      std::snprintf(hex, sizeof hex, "%02X", vga.at(col, row).attr);
      out += hex;
    }
    out += '\n';
  }
  char cursor[64];
  std::snprintf(cursor, sizeof cursor, "cursor (%d, %d) shape %04X\n", vga.cursor_col() + 1, vga.cursor_row() + 1,
                vga.cursor_shape);
  out += cursor;
  return out;
}

std::string screen_text(const machine::VgaText& vga) {
  std::string out;
  const auto& glyphs = text::cp437::utf8_glyphs();
  for (int row = 0; row < machine::kRows; ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      const auto& g = glyphs[vga.at(col, row).ch];
      out.append(g.bytes, g.length);
    }
    out += '\n';
  }
  return out;
}

std::string text_at(const machine::VgaText& vga, int col, int row, int length) {
  std::string out;
  // The run stops at the right edge rather than going on in the next row: from column 78, a length
  // of 10 gives 3 characters.
  for (int i = 0; i < length && col - 1 + i < machine::kColumns; ++i)
    out += static_cast<char>(vga.at(col - 1 + i, row - 1).ch);
  return out;
}

}  // namespace platform::headless
