// Readable views of the emulated screen for tests and their failure messages.
#pragma once

#include <string>

#include "platform/machine/vga.h"

namespace platform::headless {

// The screen as text: 25 rows of 80 glyphs (UTF-8), then 25 rows of the
// attribute bytes in hex, and the cursor's place (1-based).
std::string dump_screen(const machine::VgaText& vga);

// The screen as a person reads it: 25 lines of 80 glyphs (UTF-8), 00h as a
// blank, each line ended by LF.
std::string screen_text(const machine::VgaText& vga);

// The code page 437 characters of `length` cells from (col, row), 1-based.
std::string text_at(const machine::VgaText& vga, int col, int row, int length);

// The cell at (col, row), 1-based.
inline const machine::Cell& cell_at(const machine::VgaText& vga, int col, int row) { return vga.at(col - 1, row - 1); }

}  // namespace platform::headless
