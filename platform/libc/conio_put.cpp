#include "platform/libc/conio_put.h"

#include <algorithm>

#include "platform/dos/process.h"

namespace platform {

void conio_put(Process& p, unsigned char ch) {
  Machine& m = p.machine;
  VgaText& vga = m.vga;
  const ConioState& w = p.conio;
  int left = w.left - 1, right = w.right - 1, top = w.top - 1, bottom = w.bottom - 1;
  // The interpreter may have left the shared cursor outside the window; the
  // console library never writes there.
  vga.cursor_col = std::clamp(vga.cursor_col, left, right);
  vga.cursor_row = std::clamp(vga.cursor_row, top, bottom);
  switch (ch) {
    case '\r':
      vga.cursor_col = left;
      return;
    case '\n':
      break;
    case '\a':
      m.bell();
      return;
    case '\b':
      if (vga.cursor_col > left) --vga.cursor_col;
      return;
    default:
      vga.at(vga.cursor_col, vga.cursor_row) = Cell{ch, w.attribute};
      if (++vga.cursor_col <= right) return;
      vga.cursor_col = left;
      break;
  }
  // A new row: the next one in the window, or the window scrolled up.
  if (vga.cursor_row < bottom)
    ++vga.cursor_row;
  else
    vga.scroll_up(left, top, right, bottom, 1, w.attribute);
}

}  // namespace platform
