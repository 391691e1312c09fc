// The escape sequences we send a terminal, each named once with where it
// comes from: ECMA-48 (the control functions every terminal takes), DEC's
// VT100, VT220, VT340 and VT520 (xterm's ctlseqs document them as xterm
// takes them), xterm's own window operations, and kitty's graphics
// protocol. A literal escape string anywhere else is one not named yet.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine/vga.h"
#include "platform/terminal/append_number.h"

namespace platform::terminal::seq {

// ---- The introducers and terminators (ECMA-48 5.3, 8.3).
inline constexpr std::string_view kCsi = "\x1b[";  // Control Sequence Introducer
inline constexpr std::string_view kSt = "\x1b\\";  // String Terminator
// The bytes after ESC that open a control string (ECMA-48): OSC ], DCS P,
// APC _, PM ^ and SOS X, each ended by ST.
constexpr bool introduces_string(unsigned char b) { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }

// ---- Rendition, cursor and erasing (ECMA-48 8.3).
inline constexpr std::string_view kSgrReset = "\x1b[0m";         // SGR 0: default colours and rendition
inline constexpr std::string_view kCursorHome = "\x1b[H";        // CUP: the top-left cell
inline constexpr std::string_view kEraseScreen = "\x1b[2J";      // ED 2: the whole screen
inline constexpr std::string_view kEraseToEnd = "\x1b[K";        // EL 0: to the end of the line
inline constexpr std::string_view kCursorReport = "\x1b[6n";     // DSR 6: the cursor's position, answered CSI r ; c R
inline constexpr std::string_view kDeviceAttributes = "\x1b[c";  // DA (primary), answered CSI ? ... c
// The screen cleared in the default colours, the cursor at its top left.
inline constexpr std::string_view kClearScreen = "\x1b[0m\x1b[H\x1b[2J";
static_assert(kClearScreen.substr(0, kSgrReset.size()) == kSgrReset &&
              kClearScreen.substr(kSgrReset.size(), kCursorHome.size()) == kCursorHome &&
              kClearScreen.substr(kSgrReset.size() + kCursorHome.size()) == kEraseScreen);

// CSI a ; b and the final byte.
inline void append_csi_pair(std::string& out, int a, int b, char final_byte) {
  out += kCsi;
  append_number(out, a);
  out += ';';
  append_number(out, b);
  out += final_byte;
}

// CUP: the cursor to row `row`, column `col` (1-based).
inline void append_cursor_position(std::string& out, int row, int col) { append_csi_pair(out, row, col, 'H'); }

// ---- DEC private modes and settings.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";      // DECTCEM reset (VT220)
inline constexpr std::string_view kShowCursor = "\x1b[?25h";      // DECTCEM set (VT220)
inline constexpr std::string_view kLineDrawingSet = "\x1b(0";     // SCS: G0 is DEC Special Graphics (VT100)
inline constexpr std::string_view kAsciiSet = "\x1b(B";           // SCS: G0 is US ASCII (VT100)
inline constexpr std::string_view kWholeScrollRegion = "\x1b[r";  // DECSTBM without margins: the whole screen (VT100)
inline constexpr std::string_view kDefaultCursorStyle = "\x1b[0 q";  // DECSCUSR 0: the terminal's own shape (VT520)

// DECSCUSR: the cursor's shape (1 a blinking block, 3 a blinking underline).
inline void append_cursor_style(std::string& out, int style) {
  out += kCsi;
  append_number(out, style);
  out += " q";
}

// DECSTBM: scrolling in rows `top` to `bottom` (1-based).
inline void append_scroll_region(std::string& out, int top, int bottom) { append_csi_pair(out, top, bottom, 'r'); }

// A sixel image (VT340): DCS P1 ; P2 ; P3 q, with aspect 1:1 (P1 9) and the
// pixels not given left as they are (P2 1), then its raster attributes
// " Pan ; Pad ; Ph ; Pv of a 1:1 pixel, so far as their size.
inline constexpr std::string_view kSixelImage = "\x1bP9;1;0q\"1;1;";

// ---- xterm's window operations (XTWINOPS) and graphics attributes.
inline constexpr std::string_view kTextAreaPixelsQuery = "\x1b[14t";  // answered CSI 4 ; height ; width t
inline constexpr std::string_view kCellPixelsQuery = "\x1b[16t";      // answered CSI 6 ; height ; width t
// XTSMGRAPHICS (xterm's, also foot's and mlterm's), the sixel geometry's
// maximum (Pi 2, Pa 4): the largest image the terminal takes, xterm's
// maxGraphicSize resource (by default 1000x1000); xterm drops a larger image
// whole. Its current geometry is that bounded by its window, which the text
// area bounds the picture by already, so the maximum is asked (Pa 4, not 1)
// and no resize changes it. The answer is CSI ? 2 ; 0 ; width ; height S.
inline constexpr std::string_view kGraphicsLimitQuery = "\x1b[?2;4;0S";

// XTWINOPS 8: the text area made `rows` x `columns` cells. xterm takes it
// where its window operations are allowed (allowWindowOps), as do mintty,
// foot, Konsole and others; the rest ignore it.
inline void append_resize_request(std::string& out, int columns, int rows) {
  out += kCsi;
  out += "8;";
  append_number(out, rows);
  out += ';';
  append_number(out, columns);
  out += 't';
}

// ---- kitty's graphics protocol: APC G keys ; payload ST.
inline constexpr std::string_view kGraphicsStart = "\x1b_G";
// A last chunk with no data, its answer suppressed (q=2: errors too): what
// ends an upload cut off between its chunks.
inline constexpr std::string_view kGraphicsUploadEnd = "\x1b_Gm=0,q=2;\x1b\\";

// ---- The terminal given back.

// Colours reset, ASCII in place of a line drawing set a frame cut short may
// have left in, the cursor shown in its default shape.
inline constexpr std::string_view kRestoreModes = "\x1b[0m\x1b(B\x1b[?25h\x1b[0 q";
static_assert(kRestoreModes.substr(0, 4) == kSgrReset && kRestoreModes.substr(4, 3) == kAsciiSet &&
              kRestoreModes.substr(7, 6) == kShowCursor && kRestoreModes.substr(13) == kDefaultCursorStyle);
// The modes restored and the cursor on the line below the screen's last
// row: what a crash handler writes, fixed.
inline constexpr std::string_view kRestore = "\x1b[0m\x1b(B\x1b[?25h\x1b[0 q\x1b[25;1H\r\n";
static_assert(machine::kRows == 25 && kRestore.substr(0, kRestoreModes.size()) == kRestoreModes &&
              kRestore.substr(kRestoreModes.size()) == "\x1b[25;1H\r\n");

// The same with the cursor below row `bottom_row` in place of the screen's
// last (the picture's, in a terminal that shows it).
inline std::string restore(int bottom_row) {
  std::string out(kRestoreModes);
  append_cursor_position(out, bottom_row, 1);
  out += "\r\n";
  return out;
}

}  // namespace platform::terminal::seq
