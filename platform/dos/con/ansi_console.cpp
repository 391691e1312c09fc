#include "platform/dos/con/ansi_console.h"

#include <algorithm>
#include <array>

#include "platform/bios/video_bios.h"
#include "platform/machine/machine.h"

// Where DOS drivers disagree, this driver chooses as follows (MS-DOS means
// the ANSI.SYS of MS-DOS 4.0, NANSI means NANSI.SYS 4.0; how bytes are read
// into sequences is in ansi_parser.h):
//  - SGR applies every parameter of the sequence, in order.
//  - A final byte the driver does not know ends the sequence and is dropped,
//    as in DOSBox; MS-DOS printed it.
//  - H and f clamp a row past the last to the last row, as NANSI and DOSBox
//    do; MS-DOS ignored the whole sequence.
//  - B stops at the last row (MS-DOS 4.0 could go one row past it).
//  - Scrolling, J and K fill with the current attribute including its blink
//    bit, as MS-DOS and DOSBox do; NANSI cleared the bit.
//  - TAB moves to the next multiple of 8 of the real cursor column by
//    writing spaces, as NANSI does (DOS's own counter knows nothing of the
//    cursor moves in art); with wrap off it stops at column 80.
//  - Device status report and key reassignment are consumed and do nothing:
//    no one reads a report, and a file must not remap the keyboard.
//  - A sequence left unfinished at the end of a file TYPE copied is dropped
//    (end_of_input), so that it cannot swallow the next command's output.

namespace platform::dos {

namespace {

// SGR: each code changes the attribute as attr = (attr AND mask) OR value.
struct SgrCode {
  std::uint8_t code, and_mask, or_value;
};
constexpr SgrCode kSgrCodes[] = {
    {0, 0x00, 0x07},  // reset: light grey on black
    {1, 0xFF, 0x08},  // bold: bright foreground
    {4, 0xF8, 0x01},  // underline: the monochrome underline attribute, blue here
    {5, 0xFF, 0x80},  // blink
    {7, 0xF8, 0x70},  // reverse: black on light grey, bits 3 and 7 kept
    {8, 0x88, 0x00},  // concealed: both colours black
    {30, 0xF8, 0x00}, {31, 0xF8, 0x04}, {32, 0xF8, 0x02}, {33, 0xF8, 0x06},  // foreground in ANSI order:
    {34, 0xF8, 0x01}, {35, 0xF8, 0x05}, {36, 0xF8, 0x03}, {37, 0xF8, 0x07},  // black red green yellow ...
    {40, 0x8F, 0x00}, {41, 0x8F, 0x40}, {42, 0x8F, 0x20}, {43, 0x8F, 0x60},  // background, same order
    {44, 0x8F, 0x10}, {45, 0x8F, 0x50}, {46, 0x8F, 0x30}, {47, 0x8F, 0x70},
};

struct SgrEffect {
  std::uint8_t and_mask = 0xFF, or_value = 0x00;  // unknown codes change nothing
};
constexpr std::array<SgrEffect, 256> kSgrEffect = [] {
  std::array<SgrEffect, 256> table{};
  for (const SgrCode& c : kSgrCodes) table[c.code] = SgrEffect{c.and_mask, c.or_value};
  return table;
}();

// Composes the SGR code `v`'s effect with those before it in one sequence:
// applying (a1, o1) then (a2, o2) is the one step (a1 & a2, (o1 & a2) | o2).
inline void fold_sgr(std::uint8_t v, std::uint8_t& and_mask, std::uint8_t& or_value) {
  const SgrEffect& e = kSgrEffect[v];
  and_mask = static_cast<std::uint8_t>(and_mask & e.and_mask);
  or_value = static_cast<std::uint8_t>((or_value & e.and_mask) | e.or_value);
}

}  // namespace

// The parser's events on the screen: the teletype, the cursor moves, the SGR
// table, the modes.
struct AnsiConsole::Actions {
  machine::Machine& m;
  AnsiConsole& con;

  // Characters at the cursor, wrapping and scrolling as a teletype does.
  void text(const std::uint8_t* p, std::size_t n) {
    machine::VgaText& vga = m.vga;
    int col = vga.cursor_col(), row = vga.cursor_row();
    const std::uint8_t attr = con.attribute_;
    const std::uint8_t* const end = p + n;
    while (p != end) {
      // The characters that fit on the cursor's row, then the wrap.
      machine::Cell* line = &vga.at(0, row);
      const std::ptrdiff_t room = std::min<std::ptrdiff_t>(machine::kColumns - col, end - p);
      for (std::ptrdiff_t i = 0; i < room; ++i) line[col + i] = machine::Cell{p[i], attr};
      p += room;
      col += static_cast<int>(room);
      if (col < machine::kColumns) break;
      if (!con.wrap_) {
        col = machine::kColumns - 1;  // wrap off: later characters overwrite column 80
      } else {
        col = 0;  // immediate wrap, no pending state
        if (row < machine::kRows - 1)
          ++row;
        else
          vga.scroll_screen_up(attr);
      }
    }
    vga.move_cursor(col, row);
  }

  void control(std::uint8_t b) {
    machine::VgaText& vga = m.vga;
    switch (b) {
      case 0x07:  // BEL
        m.bell();
        break;
      case 0x08:  // BS: one column left, never onto the row above, nothing erased
        vga.move_cursor_by(-1, 0);
        break;
      case 0x09:  // TAB
        tab();
        break;
      case 0x0A:  // LF: down a row, column kept
        if (vga.cursor_row() < machine::kRows - 1)
          vga.move_cursor_by(0, 1);
        else
          vga.scroll_screen_up(con.attribute_);
        break;
      case 0x0D:  // CR
        vga.move_cursor(0, vga.cursor_row());
        break;
      default:
        break;
    }
  }

  void tab() {
    static constexpr std::uint8_t kSpace = ' ';
    int spaces = 8 - m.vga.cursor_col() % 8;
    for (int i = 0; i < spaces; ++i) text(&kSpace, 1);
  }

  void begin_sequence() {
    con.sgr_and_ = 0xFF;
    con.sgr_or_ = 0x00;
  }

  void parameter(std::uint8_t v) { fold_sgr(v, con.sgr_and_, con.sgr_or_); }

  // SGR (select graphic rendition, every parameter in order) that the
  // driver's own loop leaves to the parser is done in the parser's loop; the
  // other sequences out of it.
  void sequence(std::uint8_t final_byte, const AnsiParser::Kept& k) {
    if (final_byte == 'm')
      con.attribute_ = static_cast<std::uint8_t>((con.attribute_ & con.sgr_and_) | con.sgr_or_);
    else
      other_sequence(final_byte, k);
  }

  [[gnu::noinline]] void other_sequence(std::uint8_t final_byte, const AnsiParser::Kept& k) {
    machine::VgaText& vga = m.vga;
    // Movement counts: a missing or 0 count is 1.
    const int n = k.first[0] == 0 ? 1 : k.first[0];
    switch (final_byte) {
      case 'A':  // CUU: cursor up, stops at row 1
        vga.move_cursor_by(0, -n);
        break;
      case 'B':  // CUD: cursor down, stops at the last row
        vga.move_cursor_by(0, n);
        break;
      case 'C':  // CUF: cursor forward, stops at column 80
        vga.move_cursor_by(n, 0);
        break;
      case 'D':  // CUB: cursor back, stops at column 1
        vga.move_cursor_by(-n, 0);
        break;
      case 'H':  // CUP: cursor position, row;column from 1, missing or 0 is 1
      case 'f':  // HVP: the same
        vga.move_cursor(k.first[1] - 1, k.first[0] - 1);
        break;
      case 'J':  // ED: erase display; whatever the parameter, all of it, and home
        vga.fill(0, 0, machine::kColumns - 1, machine::kRows - 1, con.attribute_);
        vga.move_cursor(0, 0);
        break;
      case 'K':  // EL: erase from the cursor to the end of its row; cursor stays
        vga.fill(vga.cursor_col(), vga.cursor_row(), machine::kColumns - 1, vga.cursor_row(), con.attribute_);
        break;
      case 's':  // SCP: save cursor position, one slot
        con.saved_col_ = vga.cursor_col();
        con.saved_row_ = vga.cursor_row();
        break;
      case 'u':  // RCP: restore cursor position
        vga.move_cursor(con.saved_col_, con.saved_row_);
        break;
      case 'h':  // SM: set mode
        set_mode(k.first[0], true);
        break;
      case 'l':  // RM: reset mode
        set_mode(k.first[0], false);
        break;
      case 'n':  // DSR: device status report; no one reads the report
      case 'R':  // CPR: a cursor position report written back; ignored
      case 'p':  // key reassignment; ignored
      case 'q':  // extended key handling; ignored
      default:   // a final byte the driver does not know: the sequence is dropped
        break;
    }
  }

  // Mode 7 turns wrap at the end of a row on (h) or off (l). The standard
  // video mode numbers, with either letter, set a mode through the video
  // BIOS, which leaves the driver's attribute as it was. Our adapter shows
  // 80x25 colour text only, so whichever mode a file asks for, it gets what a
  // mode set does there: mode 03h, the screen cleared, palette, DAC and cursor
  // reset; a file meant for 40 columns or graphics starts on a clean screen as
  // on a VGA.
  void set_mode(std::uint8_t mode, bool set) {
    if (mode == 7) {
      con.wrap_ = set;
    } else if (mode <= 6 || (mode >= 13 && mode <= 19)) {
      machine::Regs r;
      r.ax = 0x0003;
      bios::int10(m, r);
    }
  }
};

void AnsiConsole::write(machine::Machine& m, const std::uint8_t* data, std::size_t size) {
  Actions actions{m, *this};
  const std::uint8_t* p = data;
  const std::uint8_t* const end = data + size;
  // The common bytes in the driver's own loop, each thing it leaves through
  // the parser, until the write is done.
  while (p != end) {
    if (wrap_ && parser_.reading_text()) p = draw_common(m, p, end);
    if (p != end) p = parser_.feed_event(actions, p, end);
  }
}

// Runs of characters, CR, LF, and SGR and CUF sequences that this write
// holds whole with nothing in them but digits and ';': what art is made of,
// drawn here in one loop on locals, with none of the parser's states and
// events. It stops before any other byte or sequence, and before a sequence
// that the write ends inside, for the parser to read from its ESC; what it
// draws is what the parser's events draw from the same bytes. Wrap is on.
const std::uint8_t* AnsiConsole::draw_common(machine::Machine& m, const std::uint8_t* p,
                                             const std::uint8_t* const end) {
  machine::VgaText& vga = m.vga;
  int col = vga.cursor_col(), row = vga.cursor_row();
  machine::Cell* line = vga.row(row);
  std::uint8_t attr = attribute_;
  auto line_feed = [&] {
    if (row < machine::kRows - 1)
      ++row;
    else
      vga.scroll_screen_up(attr);
    line = vga.row(row);
  };
  while (p != end) {
    const std::uint8_t b = *p;
    if (!AnsiParser::is_control(b)) {
      // Art changes colour every one to four characters: a run as short as
      // that is drawn a character at a time as it is read. A run that fills
      // the next eight bytes (prose) is scanned for its end first and drawn
      // a row's room at a time.
      if (end - p < 8 || !AnsiParser::printable_8(p)) {
        for (; p != end && !AnsiParser::is_control(*p); ++p) {
          line[col] = machine::Cell{*p, attr};
          if (++col == machine::kColumns) {
            col = 0;
            line_feed();
          }
        }
        continue;
      }
      const std::uint8_t* const stop = AnsiParser::text_run_end(p, end);
      do {
        const std::ptrdiff_t room = std::min<std::ptrdiff_t>(machine::kColumns - col, stop - p);
        for (std::ptrdiff_t i = 0; i < room; ++i) line[col + i] = machine::Cell{p[i], attr};
        p += room;
        col += static_cast<int>(room);
        if (col == machine::kColumns) {
          col = 0;
          line_feed();
        }
      } while (p != stop);
      continue;
    }
    if (b == '\r') {
      col = 0;
      ++p;
      continue;
    }
    if (b == '\n') {
      line_feed();
      ++p;
      continue;
    }
    if (b != AnsiParser::kEsc || end - p < 2 || p[1] != '[') break;
    // The parameters, each folded into the SGR effect as it ends, and the
    // first kept for CUF, as the parser and its events do.
    const std::uint8_t* q = p + 2;
    std::uint8_t value = 0, first = 0, and_mask = 0xFF, or_value = 0x00;
    bool none_yet = true;
    for (; q != end; ++q) {
      const unsigned digit = static_cast<unsigned>(*q) - '0';
      if (digit <= 9) {
        value = static_cast<std::uint8_t>(value * 10 + digit);
        continue;
      }
      fold_sgr(value, and_mask, or_value);
      if (none_yet) first = value;
      none_yet = false;
      value = 0;
      if (*q != ';') break;
    }
    if (q == end) break;
    if (*q == 'm')
      attr = static_cast<std::uint8_t>((attr & and_mask) | or_value);
    else if (*q == 'C')
      col = std::min(machine::kColumns - 1, col + (first == 0 ? 1 : first));
    else
      break;
    p = q + 1;
  }
  vga.move_cursor(col, row);
  attribute_ = attr;
  return p;
}

}  // namespace platform::dos
