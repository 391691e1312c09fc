// The VGA in text mode 03h, modelled as the hardware holds it: 80x25 cells of
// character and attribute, the attribute controller's 16 palette registers,
// the 256-register DAC of 6-bit components, the cursor and the video mode.
// Nothing here knows about terminals; the display reads this state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::machine {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Cell {
  std::uint8_t ch = 0x20;
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Whether `count` cells from `a` and from `b` are alike; whether any of
// `count` cells has attribute bit 7 (blink, or a bright background) set.
// Both go a machine word at a time.
bool same_cells(const Cell* a, const Cell* b, std::size_t count);
bool any_attribute_bit7(const Cell* cells, std::size_t count);

struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// A colour as a display shows it: 8 bits each of red, green and blue.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 6-bit DAC component as 8 bits, the nearest level to v x 255 / 63:
// 2Ah -> AAh, 15h -> 55h, 3Fh -> FFh. Every display and picture converts
// through this one function, so that they show a pulse step alike (copying
// the top bits down instead would give 0Bh -> 2Ch, not 2Dh).
constexpr std::uint8_t dac_to_8bit(std::uint8_t v6) { return static_cast<std::uint8_t>(((v6 & 0x3F) * 255 + 31) / 63); }
constexpr Rgb to_rgb(Rgb6 c) { return Rgb{dac_to_8bit(c.r), dac_to_8bit(c.g), dac_to_8bit(c.b)}; }

// Cursor start and end scan lines as the BIOS keeps them (AH=01h's CX).
inline constexpr std::uint16_t kCursorUnderline = 0x0607;
inline constexpr std::uint16_t kCursorHidden = 0x2000;
inline constexpr std::uint16_t kCursorBlock = 0x0007;

struct VgaText {
  std::array<std::uint8_t, 16> palette{};  // attribute controller 00h-0Fh
  std::array<Rgb6, 256> dac{};
  std::uint16_t cursor_shape = kCursorUnderline;
  std::uint8_t mode = 0x03;
  bool blink_enabled = true;  // attribute bit 7 blinks rather than brightening the background

  VgaText() { set_mode3(true); }
  // Alike in everything a display shows, the cursor's place included. The
  // displays compare whole screens on every tick, so this compares memory
  // a word at a time (vga.cpp).
  friend bool operator==(const VgaText&, const VgaText&);

  // What a mode-3 set does: default palette and DAC, blink on, underline
  // cursor at the top left, and (unless `clear` is false) every cell 0720h.
  void set_mode3(bool clear);

  // The screen's row `row` (0-based), its 80 cells one after the other. The
  // rows themselves are not: they are kept in any order, each where the
  // row table says, so that a scroll moves the table's entries and no cells
  // (a line feed at the bottom costs the same as a character). Whoever goes
  // through the cells goes a row at a time.
  Cell* row(int row) { return &stored_[row_at_[static_cast<std::size_t>(row)] * std::size_t{kColumns}]; }
  const Cell* row(int row) const { return &stored_[row_at_[static_cast<std::size_t>(row)] * std::size_t{kColumns}]; }
  Cell& at(int col, int row) { return this->row(row)[col]; }
  const Cell& at(int col, int row) const { return this->row(row)[col]; }
  // The `index`-th cell in reading order: row index / 80, column index % 80.
  Cell& cell(std::size_t index) { return at(static_cast<int>(index % kColumns), static_cast<int>(index / kColumns)); }
  const Cell& cell(std::size_t index) const {
    return at(static_cast<int>(index % kColumns), static_cast<int>(index / kColumns));
  }
  static constexpr std::size_t kCells = std::size_t{kColumns} * kRows;
  // All the screen's cells in the order they are stored, which is not the
  // screen's: for what does not depend on where a cell is (whether any
  // blinks).
  const std::array<Cell, kColumns * kRows>& stored_cells() const { return stored_; }
  // Whether the two screens' cells are alike, row for row.
  bool same_cells_as(const VgaText& other) const;
  // Every cell as in `other`, the rest of the state kept.
  void copy_cells_from(const VgaText& other) {
    stored_ = other.stored_;
    row_at_ = other.row_at_;
  }

  // The cursor's cell, 0-based. Every move goes through move_cursor, which
  // keeps it on the screen, whoever moves it (the console library, the
  // console driver, the BIOS).
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  // To (col, row), brought onto the screen: the nearest cell of it.
  void move_cursor(int col, int row) {
    cursor_col_ = col < 0 ? 0 : col >= kColumns ? kColumns - 1 : col;
    cursor_row_ = row < 0 ? 0 : row >= kRows ? kRows - 1 : row;
  }
  // By (cols, rows) from where it is, stopping at the screen's edges.
  void move_cursor_by(int cols, int rows) { move_cursor(cursor_col_ + cols, cursor_row_ + rows); }
  static constexpr bool on_screen(int col, int row) { return col >= 0 && col < kColumns && row >= 0 && row < kRows; }

  // Bits 5-6 of the start line hide the cursor on a VGA.
  bool cursor_visible() const { return (cursor_shape & 0x6000) == 0; }

  // The DAC register through which text colour 0-15 is shown.
  std::uint8_t dac_index(int colour) const { return palette[static_cast<std::size_t>(colour & 0x0F)]; }
  // The colour the screen shows for text colour 0-15.
  Rgb6 shown(int colour) const { return dac[dac_index(colour)]; }

  // Moves the rectangle (0-based, inclusive) up by `lines`, filling the rows
  // that come in at the bottom with blanks of `fill`; 0 lines blanks it all.
  void scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t fill);
  // The whole screen up one row, the bottom row blanks of `fill`: the line
  // feed at the bottom, which teletype output makes on every line.
  void scroll_screen_up(std::uint8_t fill);
  // Fills the rectangle (0-based, inclusive) with blanks of `fill`.
  void fill(int left, int top, int right, int bottom, std::uint8_t fill);

 private:
  std::array<Cell, kColumns * kRows> stored_{};
  // Where each of the screen's rows is stored: stored_ row row_at_[r].
  std::array<std::uint8_t, kRows> row_at_ = [] {
    std::array<std::uint8_t, kRows> order{};
    for (int r = 0; r < kRows; ++r) order[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(r);
    return order;
  }();
  int cursor_col_ = 0;
  int cursor_row_ = 0;
};

// The DAC values a mode set loads into registers 0-63: the EGA "rgbRGB" cube.
constexpr Rgb6 default_dac(int index) {
  auto component = [index](int high_bit, int low_bit) {
    return static_cast<std::uint8_t>(((index >> high_bit) & 1) * 0x2A + ((index >> low_bit) & 1) * 0x15);
  };
  return index < 64 ? Rgb6{component(2, 5), component(1, 4), component(0, 3)} : Rgb6{};
}

inline constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace platform::machine
