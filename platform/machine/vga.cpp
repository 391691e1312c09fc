#include "platform/machine/vga.h"

#include <algorithm>

namespace platform::machine {

void VgaText::set_mode3(bool clear) {
  mode = 0x03;
  palette = kDefaultPalette;
  // Registers 64-255 are not part of the text-mode load and keep their values.
  for (int i = 0; i < 64; ++i) dac[static_cast<std::size_t>(i)] = default_dac(i);
  blink_enabled = true;
  cursor_shape = kCursorUnderline;
  move_cursor(0, 0);
  if (clear) cells.fill(Cell{0x20, 0x07});
}

void VgaText::move_cursor(int col, int row) {
  cursor_col_ = std::clamp(col, 0, kColumns - 1);
  cursor_row_ = std::clamp(row, 0, kRows - 1);
}

void VgaText::fill(int left, int top, int right, int bottom, std::uint8_t attr) {
  left = std::clamp(left, 0, kColumns - 1);
  right = std::clamp(right, 0, kColumns - 1);
  top = std::clamp(top, 0, kRows - 1);
  bottom = std::clamp(bottom, 0, kRows - 1);
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) at(col, row) = Cell{0x20, attr};
}

void VgaText::scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t attr) {
  left = std::clamp(left, 0, kColumns - 1);
  right = std::clamp(right, 0, kColumns - 1);
  top = std::clamp(top, 0, kRows - 1);
  bottom = std::clamp(bottom, 0, kRows - 1);
  if (left > right || top > bottom) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) {
    fill(left, top, right, bottom, attr);
    return;
  }
  if (left == 0 && right == kColumns - 1) {
    // Whole rows lie one after the other: one move (the console's scroll of
    // the screen, line after line of art).
    std::copy(cells.begin() + (top + lines) * kColumns, cells.begin() + (bottom + 1) * kColumns,
              cells.begin() + top * kColumns);
  } else {
    for (int row = top; row + lines <= bottom; ++row)
      for (int col = left; col <= right; ++col) at(col, row) = at(col, row + lines);
  }
  fill(left, bottom - lines + 1, right, bottom, attr);
}

}  // namespace platform::machine
