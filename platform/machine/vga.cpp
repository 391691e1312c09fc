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

// `count` cells from `p` made `c`, four to a word: a row blanked at each
// line feed is twenty stores.
void fill_cells(Cell* p, std::size_t count, Cell c) {
  const Word one = static_cast<Word>(c.ch) | static_cast<Word>(c.attr) << 8;
  const Word four = one * 0x0001000100010001ull;
  auto* out = reinterpret_cast<unsigned char*>(p);
  std::size_t n = count * sizeof(Cell), i = 0;
  for (; i + sizeof(Word) <= n; i += sizeof(Word)) std::memcpy(out + i, &four, sizeof four);
  for (; i < n; i += sizeof(Cell)) std::memcpy(out + i, &c, sizeof c);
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

bool VgaText::same_cells_as(const VgaText& other) const {
  // Rows stored alike (two screens that scrolled alike, or not at all) are
  // one comparison of the whole store.
  if (row_at_ == other.row_at_) return same_cells(stored_.data(), other.stored_.data(), stored_.size());
  for (int r = 0; r < kRows; ++r)
    if (!same_cells(row(r), other.row(r), kColumns)) return false;
  return true;
}

bool operator==(const VgaText& a, const VgaText& b) {
  return a.same_cells_as(b) && a.palette == b.palette && same_bytes(a.dac.data(), b.dac.data(), sizeof a.dac) &&
         a.cursor_shape == b.cursor_shape && a.mode == b.mode && a.blink_enabled == b.blink_enabled &&
         a.cursor_col_ == b.cursor_col_ && a.cursor_row_ == b.cursor_row_;
}

void VgaText::set_mode3(bool clear) {
  mode = 0x03;
  palette = kDefaultPalette;
  // Registers 64-255 are not part of the text-mode load and keep their values.
  for (int i = 0; i < 64; ++i) dac[static_cast<std::size_t>(i)] = default_dac(i);
  blink_enabled = true;
  cursor_shape = kCursorUnderline;
  move_cursor(0, 0);
  if (clear) stored_.fill(Cell{0x20, 0x07});
}

void VgaText::fill(int left, int top, int right, int bottom, std::uint8_t attr) {
  left = std::clamp(left, 0, kColumns - 1);
  right = std::clamp(right, 0, kColumns - 1);
  top = std::clamp(top, 0, kRows - 1);
  bottom = std::clamp(bottom, 0, kRows - 1);
  if (left > right) return;
  for (int r = top; r <= bottom; ++r)
    fill_cells(row(r) + left, static_cast<std::size_t>(right - left + 1), Cell{0x20, attr});
}

void VgaText::scroll_screen_up(std::uint8_t attr) {
  const std::uint8_t gone = row_at_[0];
  std::memmove(row_at_.data(), row_at_.data() + 1, row_at_.size() - 1);
  row_at_.back() = gone;
  fill_cells(row(kRows - 1), kColumns, Cell{0x20, attr});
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
    // Whole rows: the table's entries move, the rows that leave at the top
    // come in at the bottom and are blanked (the console's scroll of the
    // screen, line after line of art).
    std::rotate(row_at_.begin() + top, row_at_.begin() + top + lines, row_at_.begin() + bottom + 1);
  } else {
    for (int r = top; r + lines <= bottom; ++r)
      std::copy(row(r + lines) + left, row(r + lines) + right + 1, row(r) + left);
  }
  fill(left, bottom - lines + 1, right, bottom, attr);
}

}  // namespace platform::machine
