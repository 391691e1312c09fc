// The VGA model: colours go through the attribute controller's palette and
// then the DAC, and a mode set restores all of it.
#include "platform/machine/vga.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <utility>

using namespace platform;
using namespace platform::machine;

namespace {

TEST(Vga, DefaultColoursAreTheVgaOnes) {
  VgaText vga;
  const std::uint32_t want[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) {
    Rgb6 s = vga.shown(c);
    std::uint32_t rgb = dac_to_8bit(s.r) << 16 | dac_to_8bit(s.g) << 8 | dac_to_8bit(s.b);
    EXPECT_EQ(rgb, want[c]) << "colour " << c;
  }
}

// v8 = round(v6 * 255 / 63), worked out by hand: the four levels of the
// default colours, the ends, the middle where rounding turns, and the values
// where copying the top bits down would be a level off (0Bh, 34h).
TEST(Vga, SixToEightBitConversionRoundsToTheNearest) {
  const std::pair<int, int> cases[] = {{0x00, 0x00}, {0x01, 4},    {0x0B, 0x2D}, {0x15, 0x55}, {31, 125},
                                       {32, 130},    {0x2A, 0xAA}, {0x34, 0xD2}, {62, 251},    {0x3F, 0xFF}};
  for (auto [v6, v8] : cases) EXPECT_EQ(dac_to_8bit(static_cast<std::uint8_t>(v6)), v8) << v6;
}

// All 64 values: none is more than half a level from v6 * 255 / 63, in
// integers |63 v8 - 255 v6| < 63 / 2, and the levels only rise.
TEST(Vga, EverySixBitValueGoesToTheNearestEightBitLevel) {
  int last = -1;
  for (int v6 = 0; v6 < 64; ++v6) {
    int v8 = dac_to_8bit(static_cast<std::uint8_t>(v6));
    EXPECT_LT(2 * std::abs(63 * v8 - 255 * v6), 63) << v6;
    EXPECT_GT(v8, last) << v6;
    last = v8;
  }
  EXPECT_EQ(last, 0xFF);
}

TEST(Vga, ColourSixAndTheBrightColoursGoThroughTheirOwnDacRegisters) {
  VgaText vga;
  EXPECT_EQ(vga.dac_index(6), 20);
  for (int c = 8; c < 16; ++c) EXPECT_EQ(vga.dac_index(c), 48 + c);
  for (int c : {0, 1, 2, 3, 4, 5, 7}) EXPECT_EQ(vga.dac_index(c), c);
}

TEST(Vga, AWriteToDacSevenChangesOnlyColourSeven) {
  VgaText vga;
  VgaText before = vga;
  vga.dac[7] = Rgb6{0, 0, 40};
  for (int c = 0; c < 16; ++c) {
    Rgb6 want = c == 7 ? Rgb6{0, 0, 40} : before.shown(c);
    EXPECT_EQ(vga.shown(c), want) << "colour " << c;
  }
}

// Every mover of the cursor (conio, the console driver, int 10h) goes
// through these two, which keep it on the screen.
TEST(Vga, TheCursorStaysOnTheScreenWhereverItIsSent) {
  struct Move {
    int from_col, from_row;
    bool by;  // relative
    int col, row;
    int want_col, want_row;
  };
  const Move moves[] = {
      {0, 0, false, 79, 24, 79, 24}, {0, 0, false, 80, 25, 79, 24},  {40, 12, false, -1, -7, 0, 0},
      {5, 5, false, 1000, 3, 79, 3}, {5, 5, true, -10, 0, 0, 5},     {79, 24, true, 1, 1, 79, 24},
      {10, 10, true, 3, -4, 13, 6},  {0, 24, true, 0, 99999, 0, 24}, {79, 0, true, -99999, -1, 0, 0},
  };
  for (const Move& m : moves) {
    VgaText vga;
    vga.move_cursor(m.from_col, m.from_row);
    if (m.by)
      vga.move_cursor_by(m.col, m.row);
    else
      vga.move_cursor(m.col, m.row);
    EXPECT_EQ(vga.cursor_col(), m.want_col) << m.col << "," << m.row << (m.by ? " by" : "");
    EXPECT_EQ(vga.cursor_row(), m.want_row) << m.col << "," << m.row << (m.by ? " by" : "");
  }
}

TEST(Vga, ModeSetRestoresPaletteDacCursorAndClears) {
  VgaText vga;
  vga.dac[7] = Rgb6{0, 0, 1};
  vga.dac[63] = Rgb6{1, 2, 3};
  vga.dac[200] = Rgb6{9, 9, 9};
  vga.palette[3] = 40;
  vga.cursor_shape = kCursorHidden;
  vga.move_cursor(30, 12);
  vga.at(5, 5) = Cell{'A', 0x4E};
  vga.set_mode3(true);
  EXPECT_EQ(vga.shown(7), (Rgb6{42, 42, 42}));
  EXPECT_EQ(vga.dac[63], (Rgb6{63, 63, 63}));
  EXPECT_EQ(vga.dac[200], (Rgb6{9, 9, 9})) << "registers past 63 are not part of the text-mode load";
  const std::array<std::uint8_t, 16> palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(vga.palette, palette);
  // The rgbRGB cube: bits 0-2 blue, green, red at 2Ah, bits 3-5 at 15h.
  const std::pair<int, Rgb6> cube[] = {{6, {0x2A, 0x2A, 0x00}},
                                       {16, {0x00, 0x15, 0x00}},
                                       {20, {0x2A, 0x15, 0x00}},
                                       {56, {0x15, 0x15, 0x15}},
                                       {33, {0x15, 0x00, 0x2A}}};
  for (auto [index, rgb] : cube) EXPECT_EQ(vga.dac[static_cast<std::size_t>(index)], rgb) << "DAC " << index;
  EXPECT_EQ(vga.cursor_shape, kCursorUnderline);
  EXPECT_EQ(vga.cursor_col(), 0);
  EXPECT_EQ(vga.cursor_row(), 0);
  for (std::size_t i = 0; i < VgaText::kCells; ++i) ASSERT_EQ(vga.cell(i), (Cell{0x20, 0x07})) << i;
}

TEST(Vga, ScrollUpMovesRowsAndFillsTheBottom) {
  VgaText vga;
  for (int row = 0; row < kRows; ++row) vga.at(0, row).ch = static_cast<std::uint8_t>('A' + row);
  vga.scroll_up(0, 0, kColumns - 1, kRows - 1, 1, 0x1F);
  for (int row = 0; row < kRows - 1; ++row) EXPECT_EQ(vga.at(0, row).ch, 'A' + row + 1);
  EXPECT_EQ(vga.at(0, kRows - 1), (Cell{0x20, 0x1F}));
  EXPECT_EQ(vga.at(79, kRows - 1), (Cell{0x20, 0x1F}));
}

// The screen as plain rows, scrolled the plain way: what every scroll of the
// VGA must leave, whichever way it keeps its rows.
struct PlainScreen {
  std::array<std::array<Cell, kColumns>, kRows> rows{};
  void scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t attr) {
    int height = bottom - top + 1;
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        rows[r][c] = lines > 0 && lines < height && r + lines <= bottom ? rows[r + lines][c] : Cell{0x20, attr};
  }
};

// Scrolls of the whole screen, of whole rows in a band, of a window narrower
// than the screen, and the "blank it all" counts, one after another from a
// screen of distinct cells, each compared cell for cell with the plain
// screen; then a screen written afresh with the same cells compares equal to
// the scrolled one, whose rows are stored in another order.
TEST(Vga, ScrollsLeaveWhatMovingTheRowsWould) {
  VgaText vga;
  PlainScreen plain;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      vga.at(c, r) = plain.rows[r][c] = Cell{static_cast<std::uint8_t>(r * 7 + c), static_cast<std::uint8_t>(r)};
  struct Scroll {
    int left, top, right, bottom, lines;
  };
  const Scroll scrolls[] = {{0, 0, 79, 24, 1},  {0, 0, 79, 24, 3},  {0, 5, 79, 20, 2}, {0, 0, 79, 24, 1},
                            {10, 2, 60, 22, 4}, {0, 24, 79, 24, 1}, {0, 3, 79, 9, 6},  {0, 0, 79, 24, 24},
                            {5, 0, 79, 24, 1},  {0, 0, 79, 24, 0},  {0, 0, 79, 24, 1}};
  std::uint8_t attr = 0x10;
  for (const Scroll& s : scrolls) {
    for (int r = 0; r < kRows; ++r) vga.at(r % kColumns, r).ch = plain.rows[r][r % kColumns].ch = attr;
    vga.scroll_up(s.left, s.top, s.right, s.bottom, s.lines, attr);
    plain.scroll_up(s.left, s.top, s.right, s.bottom, s.lines, attr);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        ASSERT_EQ(vga.at(c, r), plain.rows[r][c]) << "cell " << c << "," << r << " after scrolling " << s.left << ","
                                                  << s.top << "-" << s.right << "," << s.bottom << " by " << s.lines;
    ++attr;
  }
  VgaText fresh = vga;
  EXPECT_EQ(fresh, vga);
  VgaText written;
  written.move_cursor(vga.cursor_col(), vga.cursor_row());
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) written.at(c, r) = vga.at(c, r);
  EXPECT_EQ(written, vga);
  written.at(79, 24).ch ^= 1;
  EXPECT_NE(written, vga);
  EXPECT_FALSE(written.same_cells_as(vga));
  written.copy_cells_from(vga);
  EXPECT_EQ(written, vga);
}

// Screens compare equal only when alike in every part a display shows: one
// change anywhere, the first and last cell and the DAC's last register among
// them, makes them differ.
TEST(Vga, ScreensDifferWhenAnyPartDiffers) {
  const std::pair<const char*, void (*)(VgaText&)> changes[] = {
      {"first character", [](VgaText& v) { v.at(0, 0).ch = 'A'; }},
      {"last attribute", [](VgaText& v) { v.at(kColumns - 1, kRows - 1).attr = 0x17; }},
      {"a middle cell", [](VgaText& v) { v.at(41, 12).ch = 0xDB; }},
      {"a palette register", [](VgaText& v) { v.palette[15] = 1; }},
      {"the last DAC register", [](VgaText& v) { v.dac[255].b = 1; }},
      {"the cursor's shape", [](VgaText& v) { v.cursor_shape = kCursorHidden; }},
      {"the cursor's place", [](VgaText& v) { v.move_cursor(0, 1); }},
      {"the mode", [](VgaText& v) { v.mode = 0x02; }},
      {"the blink mode", [](VgaText& v) { v.blink_enabled = false; }},
  };
  const VgaText same;
  EXPECT_TRUE(VgaText{} == same);
  for (const auto& [what, change] : changes) {
    VgaText v;
    change(v);
    EXPECT_FALSE(v == same) << what;
    EXPECT_TRUE(v != same) << what;
  }
}

// Bit 7 of any one attribute is found, wherever it falls in the words the
// search reads (counts that are and are not a whole number of words).
TEST(Vga, AnAttributeWithBitSevenIsFoundWhereverItIs) {
  const Cell plain{'x', 0x7F};
  for (std::size_t count = 1; count <= 9; ++count) {
    for (std::size_t at = 0; at < count; ++at) {
      std::array<Cell, 9> cells;
      cells.fill(plain);
      EXPECT_FALSE(any_attribute_bit7(cells.data(), count)) << count;
      cells[at].attr = 0x80;
      EXPECT_TRUE(any_attribute_bit7(cells.data(), count)) << count << " cells, at " << at;
      cells[at] = Cell{0x80, 0x07};  // a character's bit 7 is no attribute
      EXPECT_FALSE(any_attribute_bit7(cells.data(), count)) << count << " cells, character at " << at;
    }
  }
}

// Runs of cells compare alike until one byte differs, whichever.
TEST(Vga, RunsOfCellsDifferAtAnyByte) {
  for (std::size_t count : {1, 3, 4, 5, 80}) {
    std::array<Cell, 80> a, b;
    a.fill(Cell{'a', 0x1E});
    b = a;
    EXPECT_TRUE(same_cells(a.data(), b.data(), count));
    for (std::size_t i = 0; i < count; ++i) {
      b = a;
      b[i].attr ^= 0x01;
      EXPECT_FALSE(same_cells(a.data(), b.data(), count)) << count << " cells, attribute " << i;
      b = a;
      b[i].ch ^= 0x80;
      EXPECT_FALSE(same_cells(a.data(), b.data(), count)) << count << " cells, character " << i;
    }
    b = a;
    if (count < b.size()) b[count].ch = 'z';  // past the run: not compared
    EXPECT_TRUE(same_cells(a.data(), b.data(), count)) << count;
  }
}

}  // namespace
