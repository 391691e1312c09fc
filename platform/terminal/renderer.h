// The renderer: turns the emulated VGA into bytes for a real terminal. It
// keeps what the terminal shows (glyph and colours of each cell, the pen, the
// cursor) and sends only the difference: SGR only where the colour changes,
// a cursor move only where a run of changed cells breaks, an erase for the
// blanks that end a row, a scroll where the screen moved up. Every cell goes
// out as its glyph in the terminal's character set (UTF-8 unless told
// otherwise), so nothing on the screen can send a control byte of its own.
//
// The 80x25 screen sits at the terminal's top-left corner; nothing is painted
// outside it, which keeps the terminal's own colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/vga.h"
#include "platform/terminal/colour_depth.h"
#include "platform/terminal/terminal_charset.h"

namespace platform::terminal {

class Renderer {
 public:
  explicit Renderer(ColourDepth depth) : depth_(depth) {}

  // Appends the bytes that make the terminal show `vga`; blinking cells show
  // their character when `blink_on` and only their background otherwise.
  // Appends nothing when the terminal already shows it.
  void render(const machine::VgaText& vga, bool blink_on, std::string& out);

  // The terminal's width, which decides how a row's trailing blanks are
  // erased (80 until told).
  void set_terminal_columns(int columns) { terminal_columns_ = columns; }

  // The terminal's character set, from the next frame on (the frame after
  // it repaints in it).
  void set_charset(const TerminalCharset& charset) {
    charset_ = charset;
    invalidate();
  }

  // Forgets what the terminal shows, so the next frame repaints it all:
  // after the terminal was cleared, resized or used by another program.
  void invalidate();

  // True when the last frame had blinking cells, which need a frame at each
  // change of the blink phase.
  bool has_blinking_cells() const { return blinking_cells_ > 0; }

  ColourDepth depth() const { return depth_; }

 private:
  // One cell as the terminal shows it. A blank shows no foreground, so its
  // `fg` is 0: blanks of one background are equal whatever their attribute.
  struct Shown {
    bool known = false;
    std::uint8_t glyph = 0x20;
    ColourCode fg = 0, bg = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  using Frame = std::array<Shown, machine::kColumns * machine::kRows>;

  // The colour each of the 16 text colours shows now, through palette and DAC.
  using Colours = std::array<ColourCode, 16>;
  Colours colours(const machine::VgaText& vga) const;
  static Shown shown(machine::Cell cell, bool blink_enabled, bool blink_on, const Colours& code, bool& blinks);
  // True when the terminal shows `vga` already, cell for cell.
  bool front_shows(const machine::VgaText& vga, bool blink_on, const Colours& code);
  void resolve(const machine::VgaText& vga, bool blink_on, const Colours& code, Frame& next);
  void scroll_if_it_pays(const Frame& next, std::string& out);
  void move_to(int col, int row, std::string& out);
  void set_pen(const Shown& cell, std::string& out);
  void show_cursor(const machine::VgaText& vga, std::string& out);

  ColourDepth depth_;
  TerminalCharset charset_ = TerminalCharset::utf8();
  int terminal_columns_ = machine::kColumns;
  Frame front_{};  // what the terminal shows
  std::optional<ColourCode> pen_fg_, pen_bg_;
  // The terminal cursor, when known; column 80 is just past the last column,
  // where a terminal may hold a pending wrap.
  bool cursor_known_ = false;
  int cursor_col_ = 0, cursor_row_ = 0;
  std::optional<bool> cursor_shown_;
  std::optional<int> cursor_style_;  // the DECSCUSR number
  int blinking_cells_ = 0;
};

}  // namespace platform::terminal
