#include "platform/machine/vga.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform::machine {

namespace {

// Cells and DAC registers are compared as plain bytes: they have no padding.
static_assert(sizeof(Cell) == 2 && std::has_unique_object_representations_v<Cell>);
static_assert(sizeof(Rgb6) == 3 && std::has_unique_object_representations_v<Rgb6>);

using Word = std::uint64_t;

Word word_at(const unsigned char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The C library's memcmp may go a byte at a time; the tick's comparisons of
// whole screens go eight bytes at a time.
bool same_bytes(const void* a, const void* b, std::size_t n) {
  auto* p = static_cast<const unsigned char*>(a);
  auto* q = static_cast<const unsigned char*>(b);
  std::size_t i = 0;
  for (; i + sizeof(Word) <= n; i += sizeof(Word))
    if (word_at(p + i) != word_at(q + i)) return false;
  for (; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

}  // namespace

bool same_cells(const Cell* a, const Cell* b, std::size_t count) { return same_bytes(a, b, count * sizeof(Cell)); }

bool any_attribute_bit7(const Cell* cells, std::size_t count) {
  // Four cells to a word: the attributes' bit 7 wherever the bytes fall.
  constexpr Cell kBit7s[4] = {{0, 0x80}, {0, 0x80}, {0, 0x80}, {0, 0x80}};
  const Word mask = word_at(reinterpret_cast<const unsigned char*>(kBit7s));
  auto* p = reinterpret_cast<const unsigned char*>(cells);
  std::size_t n = count * sizeof(Cell), i = 0;
  for (; i + sizeof(Word) <= n; i += sizeof(Word))
    if ((word_at(p + i) & mask) != 0) return true;
  for (; i < n; i += sizeof(Cell))
    if (p[i + 1] & 0x80) return true;
  return false;
}

bool operator==(const VgaText& a, const VgaText& b) {
  return same_cells(a.cells.data(), b.cells.data(), a.cells.size()) && a.palette == b.palette &&
         same_bytes(a.dac.data(), b.dac.data(), sizeof a.dac) && a.cursor_shape == b.cursor_shape && a.mode == b.mode &&
         a.blink_enabled == b.blink_enabled && a.cursor_col_ == b.cursor_col_ && a.cursor_row_ == b.cursor_row_;
}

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
