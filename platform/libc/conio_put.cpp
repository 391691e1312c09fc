#include "platform/libc/conio_put.h"

#include <algorithm>

#include "platform/dos/process.h"

namespace platform::libc {

namespace {

// The row after `row` in the window, or the window scrolled up at its foot.
int next_row(machine::VgaText& vga, const dos::ConioState& w, int row) {
  if (row < w.bottom - 1) return row + 1;
  vga.scroll_up(w.left - 1, w.top - 1, w.right - 1, w.bottom - 1, 1, w.attribute);
  return row;
}

}  // namespace

void conio_put(dos::Process& p, unsigned char ch) {
  machine::Machine& m = p.machine;
  machine::VgaText& vga = m.vga;
  const dos::ConioState& w = p.conio;
  int left = w.left - 1, right = w.right - 1, top = w.top - 1, bottom = w.bottom - 1;
  // The interpreter may have left the shared cursor outside the window; the
  // console library never writes there.
  int col = std::clamp(vga.cursor_col(), left, right);
  int row = std::clamp(vga.cursor_row(), top, bottom);
  switch (ch) {
    case '\r':
      col = left;
      break;
    case '\a':
      m.bell();
      break;
    case '\b':
      if (col > left) --col;
      break;
    case '\n':
      row = next_row(vga, w, row);
      break;
    default:
      vga.at(col, row) = machine::Cell{ch, w.attribute};
      if (++col > right) {
        col = left;
        row = next_row(vga, w, row);
      }
      break;
  }
  vga.move_cursor(col, row);
}

}  // namespace platform::libc
