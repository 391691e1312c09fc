// What the viewer's tests share: the keys a person presses, a run of the
// real program with keys at virtual times, and checks of the menu's marker
// cells and of screens against the built-in images.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/headless/screen_dump.h"
#include "platform/text/screen_image.h"
#include "tests/support/test_machine.h"
#include "view/zelkview.h"

namespace viewer_test {

using platform::machine::Key;

// Keys as the keyboard delivers them: a character code and a scan code; an
// extended key has character code 0.
inline constexpr Key kEnter{0x0D, 0x1C};
inline constexpr Key kEsc{0x1B, 0x01};
inline constexpr Key kSpace{0x20, 0x39};
inline constexpr Key kUp{0, 0x48};
inline constexpr Key kDown{0, 0x50};
inline constexpr Key kLeft{0, 0x4B};
inline constexpr Key kRight{0, 0x4D};
inline constexpr Key kPgDn{0, 0x51};
inline constexpr Key kF1{0, 0x3B};
inline constexpr Key kAltF1{0, 0x68};
inline constexpr Key kAltF4{0, 0x6B};
inline constexpr Key kAltF6{0, 0x6D};
inline constexpr Key kAltF9{0, 0x70};
inline constexpr Key kAltF10{0, 0x71};
constexpr Key typed(char c) { return Key{static_cast<std::uint8_t>(c), 0}; }

// Schedules `keys` 200 ms apart, the first at 100 ms, and runs the viewer.
inline platform::RunResult run_viewer(platform::TestMachine& tm, std::initializer_list<Key> keys) {
  std::uint64_t t = 100;
  for (const Key& k : keys) {
    tm.host.key_at(t, k);
    t += 200;
  }
  return tm.run(zelkview::main);
}

struct Slot {
  int col, row;
};

// The 26 marker cells, in the order of the slot table.
inline std::vector<Slot> all_slots() {
  std::vector<Slot> out;
  for (int col : {14, 42})
    for (int row = 10; row <= 22; ++row) out.push_back({col, row});
  return out;
}

inline bool is_marker_cell(int col, int row) {
  for (Slot s : all_slots())
    if (s.col == col && s.row == row) return true;
  return false;
}

// Every marker cell holds FEh, dark grey on black, except `white`'s, white.
inline void expect_marker_at(const platform::machine::VgaText& vga, Slot white) {
  for (Slot s : all_slots()) {
    const platform::machine::Cell& c = platform::headless::cell_at(vga, s.col, s.row);
    bool selected = s.col == white.col && s.row == white.row;
    EXPECT_EQ(c.ch, 0xFE) << "slot (" << s.col << ", " << s.row << ")";
    EXPECT_EQ(c.attr, selected ? 0x0F : 0x08) << "slot (" << s.col << ", " << s.row << ")\n"
                                              << platform::headless::dump_screen(vga);
  }
}

// A cell's place as "(col, row)". Built by appending: GCC 12 at -O2 takes
// "(" + std::string for a memcpy that may overlap (-Wrestrict, a false
// positive of its inlined insert at the front).
inline std::string place(int col, int row) {
  std::string out = "(";
  out += std::to_string(col);
  out += ", ";
  out += std::to_string(row);
  out += ')';
  return out;
}

// The cells of rows `first` to `last` that differ from `image`, as
// "(col, row)" places; the marker cells are left out when `skip_markers`.
inline std::vector<std::string> differences(const platform::machine::VgaText& vga, const ScreenImage& image, int first,
                                            int last, bool skip_markers) {
  std::vector<std::string> out;
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (skip_markers && is_marker_cell(col, row)) continue;
      std::size_t at = static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2;
      const platform::machine::Cell& c = platform::headless::cell_at(vga, col, row);
      if (c.ch != image.bytes[at] || c.attr != image.bytes[at + 1]) out.push_back(place(col, row));
    }
  }
  return out;
}

// The attributes of `length` cells from (col, row), as "0F 0F 07 ...".
inline std::string attrs_at(const platform::machine::VgaText& vga, int col, int row, int length) {
  std::string out;
  char hex[4];
  for (int i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, "%02X", platform::headless::cell_at(vga, col + i, row).attr);
    if (i > 0) out += ' ';
    out += hex;
  }
  return out;
}

}  // namespace viewer_test
