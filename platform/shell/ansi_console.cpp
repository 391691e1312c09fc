#include "platform/shell/ansi_console.h"

#include "platform/machine/machine.h"

namespace platform {

void AnsiConsole::write(Machine& m, const std::uint8_t* data, std::size_t size) {
  VgaText& vga = m.vga;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t b = data[i];
    switch (b) {
      case 0x07:  // BEL
        m.host.bell(m);
        break;
      case 0x08:  // BS: one column left, never onto the row above
        if (vga.cursor_col > 0) --vga.cursor_col;
        break;
      case 0x09:  // TAB: to the next multiple of 8 of the cursor's column
        do put_glyph(m, ' ');
        while (vga.cursor_col % 8 != 0);
        break;
      case 0x0A:  // LF: down a row, column kept
        line_feed(m);
        break;
      case 0x0D:  // CR
        vga.cursor_col = 0;
        break;
      default:
        put_glyph(m, b);
        break;
    }
  }
}

// Draws at the cursor and advances; past column 80 the cursor wraps at once.
void AnsiConsole::put_glyph(Machine& m, std::uint8_t ch) {
  VgaText& vga = m.vga;
  vga.at(vga.cursor_col, vga.cursor_row) = Cell{ch, attribute_};
  if (++vga.cursor_col == kColumns) {
    vga.cursor_col = 0;
    line_feed(m);
  }
}

void AnsiConsole::line_feed(Machine& m) {
  VgaText& vga = m.vga;
  if (vga.cursor_row < kRows - 1)
    ++vga.cursor_row;
  else
    vga.scroll_up(0, 0, kColumns - 1, kRows - 1, 1, attribute_);
}

}  // namespace platform
