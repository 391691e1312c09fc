#include "platform/terminal/renderer.h"

#include "platform/terminal/append_number.h"
#include "platform/terminal/sequences.h"
#include "platform/text/cp437.h"

namespace platform::terminal {

namespace {

constexpr bool is_blank(std::uint8_t glyph) { return glyph == 0x20 || glyph == 0xFF; }

// CSI n <final>, with n left out when it is 1.
void append_csi(std::string& out, int n, char final_byte) {
  out += seq::kCsi;
  if (n != 1) append_number(out, n);
  out += final_byte;
}

// A run of blanks this long to the end of a row is sent as one erase.
constexpr int kEraseInsteadOfBlanks = 4;

// How many cells from (col, row) to the end of the row are spaces of one
// background.
template <typename Frame>
int blanks_to_row_end(const Frame& f, int col, int row) {
  const auto& first = f[static_cast<std::size_t>(row * machine::kColumns + col)];
  if (first.glyph != 0x20) return 0;
  for (int c = col + 1; c < machine::kColumns; ++c) {
    if (!(f[static_cast<std::size_t>(row * machine::kColumns + c)] == first)) return 0;
  }
  return machine::kColumns - col;
}

// The rows of the screen that differ between two frames.
int rows_differing(const auto& a, const auto& b) {
  int n = 0;
  for (int row = 0; row < machine::kRows; ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      std::size_t i = static_cast<std::size_t>(row * machine::kColumns + col);
      if (!(a[i] == b[i])) {
        ++n;
        break;
      }
    }
  }
  return n;
}

}  // namespace

void Renderer::invalidate() {
  front_.fill(Shown{});
  pen_fg_.reset();
  pen_bg_.reset();
  cursor_known_ = false;
  cursor_shown_.reset();
  cursor_style_.reset();
}

Renderer::Colours Renderer::colours(const machine::VgaText& vga) const {
  Colours code{};
  for (int c = 0; c < 16; ++c) code[static_cast<std::size_t>(c)] = colour_code(to_rgb(vga.shown(c)), depth_);
  return code;
}

// A cell as the terminal is to show it; `blinks` tells whether it blinks.
Renderer::Shown Renderer::shown(machine::Cell cell, bool blink_enabled, bool blink_on, const Colours& code,
                                bool& blinks) {
  Shown s;
  s.known = true;
  s.glyph = cell.ch == 0x00 ? 0x20 : cell.ch;
  blinks = blink_enabled && (cell.attr & 0x80) != 0;
  s.bg = code[static_cast<std::size_t>(blink_enabled ? (cell.attr >> 4) & 7 : cell.attr >> 4)];
  s.fg = code[static_cast<std::size_t>(cell.attr & 0x0F)];
  if (blinks && !blink_on) s.glyph = 0x20;
  if (is_blank(s.glyph)) s.fg = 0;
  return s;
}

bool Renderer::front_shows(const machine::VgaText& vga, bool blink_on, const Colours& code) {
  const bool blink_enabled = vga.blink_enabled;
  int blinking = 0;
  for (int row = 0; row < machine::kRows; ++row) {
    const machine::Cell* cells = vga.row(row);
    const Shown* front = &front_[static_cast<std::size_t>(row * machine::kColumns)];
    for (int col = 0; col < machine::kColumns; ++col) {
      bool blinks;
      if (!(shown(cells[col], blink_enabled, blink_on, code, blinks) == front[col])) return false;
      blinking += blinks;
    }
  }
  blinking_cells_ = blinking;
  return true;
}

void Renderer::resolve(const machine::VgaText& vga, bool blink_on, const Colours& code, Frame& next) {
  const bool blink_enabled = vga.blink_enabled;
  int blinking = 0;
  for (int row = 0; row < machine::kRows; ++row) {
    const machine::Cell* cells = vga.row(row);
    Shown* out = &next[static_cast<std::size_t>(row * machine::kColumns)];
    for (int col = 0; col < machine::kColumns; ++col) {
      bool blinks;
      out[col] = shown(cells[col], blink_enabled, blink_on, code, blinks);
      blinking += blinks;
    }
  }
  blinking_cells_ = blinking;
}

// A terminal scrolls a region in a few bytes; when the new screen is the old
// one moved up (text running off the bottom row), that saves repainting it.
// The cost is counted in cells to send: those that differ either way, and
// with a scroll the whole rows that come in at the bottom as well.
void Renderer::scroll_if_it_pays(const Frame& next, std::string& out) {
  if (rows_differing(front_, next) < 2) return;
  auto cells_to_send = [&](int lines) {
    int n = lines * machine::kColumns;
    for (std::size_t i = 0; i + static_cast<std::size_t>(lines * machine::kColumns) < next.size(); ++i) {
      const Shown& old = front_[i + static_cast<std::size_t>(lines * machine::kColumns)];
      if (!old.known || !(old == next[i])) ++n;
    }
    return n;
  };
  constexpr int kScrollCostInCells = 16;  // about the bytes of the scroll itself
  int best_lines = 0, best_cost = cells_to_send(0) - kScrollCostInCells;
  for (int lines = 1; lines < machine::kRows; ++lines) {
    int cost = cells_to_send(lines);
    if (cost < best_cost) best_lines = lines, best_cost = cost;
  }
  if (best_lines == 0) return;
  // Scroll the screen's rows only, whatever the terminal's height; the rows
  // that come in are painted by the diff that follows. They come in in the
  // pen's background across the whole terminal, so the pen is reset first:
  // past column 80 they keep the terminal's own colours.
  out += seq::kSgrReset;
  pen_fg_.reset();
  pen_bg_.reset();
  seq::append_scroll_region(out, 1, machine::kRows);
  append_csi(out, best_lines, 'S');  // SU: scroll up
  out += seq::kWholeScrollRegion;
  for (int row = 0; row < machine::kRows; ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      std::size_t i = static_cast<std::size_t>(row * machine::kColumns + col);
      front_[i] = row + best_lines < machine::kRows
                      ? front_[i + static_cast<std::size_t>(best_lines * machine::kColumns)]
                      : Shown{};
    }
  }
  cursor_known_ = false;  // setting the scroll region homes the cursor
}

// Moves the terminal cursor by the shortest of: a cursor position, a column
// move on the row, or carriage return and line feeds.
void Renderer::move_to(int col, int row, std::string& out) {
  if (cursor_known_ && cursor_col_ == col && cursor_row_ == row) return;
  std::string best(seq::kCsi);
  if (row != 0 || col != 0) append_number(best, row + 1);
  if (col != 0) {
    best += ';';
    append_number(best, col + 1);
  }
  best += 'H';
  if (cursor_known_) {
    std::string candidate;
    auto consider = [&] {
      if (candidate.size() < best.size()) best = candidate;
      candidate.clear();
    };
    auto forward_from_left = [&] {
      if (col > 0) append_csi(candidate, col, 'C');
    };
    if (row == cursor_row_ && col > cursor_col_ && cursor_col_ < machine::kColumns) {
      append_csi(candidate, col - cursor_col_, 'C');
      consider();
    }
    if (row == cursor_row_ && col < cursor_col_ && cursor_col_ < machine::kColumns) {
      append_csi(candidate, cursor_col_ - col, 'D');
      consider();
    }
    if (col == cursor_col_ && row > cursor_row_ && row - cursor_row_ <= 3) {
      candidate.append(static_cast<std::size_t>(row - cursor_row_), '\n');
      consider();
    }
    // A carriage return also ends a pending wrap after the last column.
    if (row >= cursor_row_ && row - cursor_row_ <= 3) {
      candidate += '\r';
      candidate.append(static_cast<std::size_t>(row - cursor_row_), '\n');
      forward_from_left();
      consider();
    }
  }
  out += best;
  cursor_known_ = true;
  cursor_col_ = col;
  cursor_row_ = row;
}

void Renderer::set_pen(const Shown& cell, std::string& out) {
  bool need_bg = pen_bg_ != cell.bg;
  bool need_fg = !is_blank(cell.glyph) && pen_fg_ != cell.fg;
  if (!need_bg && !need_fg) return;
  out += seq::kCsi;
  if (need_fg) {
    append_sgr_colour(out, cell.fg, depth_, false);
    pen_fg_ = cell.fg;
  }
  if (need_bg) {
    if (need_fg) out += ';';
    append_sgr_colour(out, cell.bg, depth_, true);
    pen_bg_ = cell.bg;
  }
  out += 'm';
}

void Renderer::show_cursor(const machine::VgaText& vga, std::string& out) {
  if (!vga.cursor_visible()) {
    if (cursor_shown_ != false) out += seq::kHideCursor;
    cursor_shown_ = false;
    return;
  }
  // A start line in the lower part of the cell is an underline, else a block;
  // the VGA's cursor blinks.
  int start = (vga.cursor_shape >> 8) & 0x1F;
  int style = start >= 5 ? 3 : 1;
  if (cursor_style_ != style) {
    seq::append_cursor_style(out, style);
    cursor_style_ = style;
  }
  move_to(vga.cursor_col(), vga.cursor_row(), out);
  if (cursor_shown_ != true) out += seq::kShowCursor;
  cursor_shown_ = true;
}

void Renderer::render(const machine::VgaText& vga, bool blink_on, std::string& out) {
  Colours code = colours(vga);
  // Most frames of a program waiting for a key change nothing: a compare,
  // with no frame worked out.
  if (front_shows(vga, blink_on, code)) {
    show_cursor(vga, out);
    return;
  }
  Frame next;
  resolve(vga, blink_on, code, next);
  scroll_if_it_pays(next, out);
  // Line characters of a terminal that is not UTF-8 come from the DEC line
  // drawing set, which takes the place of ASCII's 5Fh-7Eh while it is in.
  bool line_drawing = false;
  for (int row = 0; row < machine::kRows; ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      std::size_t i = static_cast<std::size_t>(row * machine::kColumns + col);
      if (front_[i] == next[i]) continue;
      move_to(col, row, out);
      set_pen(next[i], out);
      if (blanks_to_row_end(next, col, row) >= kEraseInsteadOfBlanks) {
        // Blanks of the pen's background to column 80: EL where that is the
        // terminal's right edge, else ECH, which stops there and leaves the
        // rest of the row in the terminal's own colours.
        if (terminal_columns_ == machine::kColumns)
          out += seq::kEraseToEnd;
        else
          append_csi(out, machine::kColumns - col, 'X');
        for (int c = col; c < machine::kColumns; ++c) front_[i + static_cast<std::size_t>(c - col)] = next[i];
        break;
      }
      const TerminalCharset::Glyph& g = charset_.glyph(next[i].glyph);
      auto byte = static_cast<unsigned char>(g.bytes[0]);
      bool either = g.length == 1 && (byte < 0x5F || byte >= 0xA0);  // the same in both sets
      if (g.line_drawing != line_drawing && !either) {
        out += g.line_drawing ? seq::kLineDrawingSet : seq::kAsciiSet;
        line_drawing = g.line_drawing;
      }
      out.append(g.bytes, g.length);
      ++cursor_col_;
      front_[i] = next[i];
    }
  }
  if (line_drawing) out += seq::kAsciiSet;  // no frame leaves the terminal in it
  show_cursor(vga, out);
}

}  // namespace platform::terminal
