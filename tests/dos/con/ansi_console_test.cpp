// The console driver: bytes in, cells (character, attribute) and cursor out.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/screen_dump.h"
#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::dos;

// Writes byte strings to the console of a fresh TestMachine and checks what they leave: cells,
// cursor, palette, attribute, bells, queued keys and video BIOS calls. The Sequences table pins
// down single behaviours, and the Driver tests cover effects beyond cells and cursor or compare
// one whole write with the same bytes cut up. The console keeps its attribute and any unfinished
// sequence from one write to the next, so runs that are compared need a machine each. ESC is a
// literal of its own that joins its neighbours, which also ends the hex escape before the text
// after it.
#define ESC "\x1b"

namespace {

// The attribute has the foreground in bits 0 to 2, brightness in bit 3, the background in bits 4
// to 6 and blinking in bit 7. So 0x07 is grey on black, and 0x1E is bright yellow on blue: 6 plus
// 8 in the low half, 1 in the high half.
struct Want {
  int col, row;  // 1-based
  std::uint8_t ch, attr;
};

// The cells are only those worth a check, and there may be none when a case is about the cursor,
// which is compared each time. The input is a std::string because some cases hold NUL bytes and
// have to give their length.
struct SequenceCase {
  const char* what;
  std::string input;
  std::vector<Want> cells;
  int cursor_col, cursor_row;  // 1-based
};

// The count must not be negative: the cast would make it a huge length and the string would throw.
std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Rows "R01" to "Rnn", each but the last ended by CR LF.
std::string numbered_rows(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "R%02d", i);
    out += line;
    // A line end after the last row would scroll once more. With 40 rows on a screen of 25, R16 is
    // at the top and R40 at the bottom, the cursor behind it in column 4.
    if (i < n) out += "\r\n";
  }
  return out;
}

// GoogleTest prints a parameter through this operator, so a failing case shows its description and
// not the bytes of the struct. It has to stay in the namespace of SequenceCase to be found.
std::ostream& operator<<(std::ostream& os, const SequenceCase& c) { return os << c.what; }

class Sequences : public testing::TestWithParam<SequenceCase> {};

// Each case in one write, and in writes of 1, 3 and 8 bytes: the driver
// draws the common bytes of a write itself and gives the rest, and any
// sequence a write cuts, to its parser, so both ways are checked alike.
TEST_P(Sequences, LeaveTheirCellsAndCursor) {
  const SequenceCase& c = GetParam();
  // In writes of 3, ESC[5;44m arrives as ESC[5, then ;44, then m, so the parser has to carry its
  // parameters over two cuts.
  for (std::size_t size : {c.input.size(), std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
    SCOPED_TRACE("writes of " + std::to_string(size) + " bytes");
    // Each size needs a new machine, or it would start from the screen, cursor and attribute the
    // last one left.
    TestMachine tm;
    for (std::size_t at = 0; at < c.input.size(); at += size)
      tm.process().console.write(tm.machine, std::string_view(c.input).substr(at, size));
    const machine::VgaText& vga = tm.machine.vga;
    for (const Want& w : c.cells) {
      EXPECT_EQ(headless::cell_at(vga, w.col, w.row), (machine::Cell{w.ch, w.attr}))
          << "cell (" << w.col << ", " << w.row << ")\n"
          << headless::dump_screen(vga);
    }
    // The machine counts columns and rows from 0, the table from 1 as the sequences do.
    EXPECT_EQ(vga.cursor_col() + 1, c.cursor_col) << headless::dump_screen(vga);
    EXPECT_EQ(vga.cursor_row() + 1, c.cursor_row) << headless::dump_screen(vga);
  }
}

// The cursor wraps as soon as column 80 is written, so 80 characters and a CR LF end on row 3.
// Parameters count modulo 256: ESC[300C moves 44 columns, from 1 to 45. ANSI numbers red 1 and
// blue 4, the attribute red 4 and blue 1, so code 44 gives 0x10 and code 33 gives 6. Scrolling and
// erasing fill with the current attribute: after ESC[5;44m a new row is 0x97, which is blink 0x80,
// blue 0x10 and grey 7.
INSTANTIATE_TEST_SUITE_P(
    Driver, Sequences,
    testing::Values(
        // Characters, wrap and scroll.
        SequenceCase{"text in the start attribute", "AB", {{1, 1, 'A', 0x07}, {2, 1, 'B', 0x07}}, 3, 1},
        SequenceCase{"80 characters then CR LF leave an empty row (immediate wrap)",
                     repeat('x', 80) + "\r\nY",
                     {{80, 1, 'x', 0x07}, {1, 2, ' ', 0x07}, {1, 3, 'Y', 0x07}},
                     2,
                     3},
        SequenceCase{
            "the bottom-right cell scrolls at once", ESC "[25;80HZ", {{80, 24, 'Z', 0x07}, {80, 25, ' ', 0x07}}, 1, 25},
        SequenceCase{"a 40-row file leaves its last 25 rows on the screen",
                     numbered_rows(40),
                     {{1, 1, 'R', 0x07}, {2, 1, '1', 0x07}, {3, 1, '6', 0x07}, {2, 25, '4', 0x07}, {3, 25, '0', 0x07}},
                     4,
                     25},
        SequenceCase{"the scroll fills with the current attribute, blink bit and all",
                     ESC "[5;44m" ESC "[25;1H\n",
                     {{1, 25, ' ', 0x97}, {80, 25, ' ', 0x97}, {1, 24, ' ', 0x07}},
                     1,
                     25},
        SequenceCase{"a run longer than eight wraps at the row's end",
                     ESC "[1;75Habcdefghijkl",
                     {{75, 1, 'a', 0x07}, {80, 1, 'f', 0x07}, {1, 2, 'g', 0x07}, {6, 2, 'l', 0x07}},
                     7,
                     2},
        SequenceCase{
            "a run longer than eight scrolls at the bottom right",
            ESC "[25;78H" ESC "[32mabcdefghij",
            {{78, 24, 'a', 0x02}, {80, 24, 'c', 0x02}, {1, 25, 'd', 0x02}, {7, 25, 'j', 0x02}, {8, 25, ' ', 0x02}},
            8,
            25},
        SequenceCase{"drawn low bytes inside a long run",
                     std::string("abcdefgh\x01ijklmnopq\x1frs\x00t", 23),
                     {{9, 1, 0x01, 0x07}, {19, 1, 0x1F, 0x07}, {22, 1, 0x00, 0x07}, {23, 1, 't', 0x07}},
                     24,
                     1},
        SequenceCase{"NUL and other bytes are characters",
                     std::string("\0A\x01\x7f", 4),
                     {{1, 1, 0x00, 0x07}, {2, 1, 'A', 0x07}, {3, 1, 0x01, 0x07}, {4, 1, 0x7F, 0x07}},
                     5,
                     1},
        // CR, LF, BS, TAB.
        SequenceCase{"LF keeps the column", "ab\nc", {{3, 2, 'c', 0x07}}, 4, 2},
        SequenceCase{"BS moves left without erasing", "abc\bX", {{2, 1, 'b', 0x07}, {3, 1, 'X', 0x07}}, 4, 1},
        SequenceCase{"BS stops at column 1", "\b\bX", {{1, 1, 'X', 0x07}}, 2, 1},
        SequenceCase{"BS never goes onto the row above", "\r\n\bX", {{1, 2, 'X', 0x07}}, 2, 2},
        SequenceCase{"a tab from column 3 goes to column 9",
                     "ab\tX",
                     {{3, 1, ' ', 0x07}, {8, 1, ' ', 0x07}, {9, 1, 'X', 0x07}},
                     10,
                     1},
        SequenceCase{"a tab counts the real column after a cursor move", ESC "[5C\tX", {{9, 1, 'X', 0x07}}, 10, 1},
        SequenceCase{"a tab writes spaces in the current attribute",
                     "a" ESC "[41m\t",
                     {{2, 1, ' ', 0x47}, {8, 1, ' ', 0x47}},
                     9,
                     1},
        SequenceCase{"a tab from column 77 wraps", ESC "[1;77H\tX", {{80, 1, ' ', 0x07}, {1, 2, 'X', 0x07}}, 2, 2},
        // Cursor moves.
        SequenceCase{"ESC[2J clears and homes",
                     "abc" ESC "[44m" ESC "[2J",
                     {{1, 1, ' ', 0x17}, {40, 12, ' ', 0x17}, {80, 25, ' ', 0x17}},
                     1,
                     1},
        SequenceCase{"ESC[J with any parameter clears everything", ESC "[5;5Hab" ESC "[1J", {{5, 5, ' ', 0x07}}, 1, 1},
        SequenceCase{"ESC[s ... ESC[u returns",
                     ESC "[5;10H" ESC "[s" ESC "[20;1Hzz" ESC "[uQ",
                     {{10, 5, 'Q', 0x07}, {1, 20, 'z', 0x07}},
                     11,
                     5},
        SequenceCase{"ESC[u without a save goes home", ESC "[7;7H" ESC "[u", {}, 1, 1},
        SequenceCase{"ESC[;5H is row 1 column 5", ESC "[9;9H" ESC "[;5H", {}, 5, 1},
        SequenceCase{"ESC[10;99H stops at column 80 of row 10", ESC "[10;99H", {}, 80, 10},
        SequenceCase{"a row past the last is clamped to row 25", ESC "[99;3H", {}, 3, 25},
        SequenceCase{"ESC[H homes", ESC "[9;9H" ESC "[H", {}, 1, 1},
        SequenceCase{"ESC[0;0f homes", ESC "[9;9H" ESC "[0;0f", {}, 1, 1},
        SequenceCase{"ESC[f with one parameter is that row, column 1", ESC "[9;9H" ESC "[4f", {}, 1, 4},
        SequenceCase{"A counts default to 1", ESC "[10;10H" ESC "[A", {}, 10, 9},
        SequenceCase{"a 0 count is 1", ESC "[10;10H" ESC "[0B" ESC "[0C" ESC "[0D" ESC "[0A", {}, 10, 10},
        SequenceCase{"A B C D move by their counts", ESC "[10;10H" ESC "[3A" ESC "[4C" ESC "[2B" ESC "[6D", {}, 8, 9},
        SequenceCase{"moves stop at the edges", ESC "[5;5H" ESC "[20A" ESC "[20D", {}, 1, 1},
        SequenceCase{"moves stop at the far edges", ESC "[99B" ESC "[99C", {}, 80, 25},
        SequenceCase{"a count wraps modulo 256 (300 is 44)", ESC "[300C", {}, 45, 1},
        SequenceCase{"ESC[K erases to the end of the row in the current attribute",
                     "abcdef" ESC "[3D" ESC "[41m" ESC "[K",
                     {{3, 1, 'c', 0x07}, {4, 1, ' ', 0x47}, {80, 1, ' ', 0x47}, {1, 2, ' ', 0x07}},
                     4,
                     1},
        // SGR.
        SequenceCase{"ESC[1;33;44m gives 1Eh", ESC "[1;33;44ma", {{1, 1, 'a', 0x1E}}, 2, 1},
        SequenceCase{"ESC[0;1;7m gives 78h", ESC "[1;31;44m" ESC "[0;1;7ma", {{1, 1, 'a', 0x78}}, 2, 1},
        SequenceCase{"ESC[0;1;5;33;44m gives 9Eh", ESC "[0;1;5;33;44ma", {{1, 1, 'a', 0x9E}}, 2, 1},
        SequenceCase{"4 makes the foreground blue, keeping bit 3", ESC "[1;31;4ma", {{1, 1, 'a', 0x09}}, 2, 1},
        SequenceCase{"7 keeps bits 3 and 7: not a swap", ESC "[1;5;32;41;7ma", {{1, 1, 'a', 0xF8}}, 2, 1},
        SequenceCase{"8 blanks both colours, keeping bits 3 and 7", ESC "[1;5;33;44;8ma", {{1, 1, 'a', 0x88}}, 2, 1},
        SequenceCase{"every colour in ANSI order",
                     ESC "[30;47mk" ESC "[31;46mr" ESC "[32;45mg" ESC "[33;44my",
                     {{1, 1, 'k', 0x70}, {2, 1, 'r', 0x34}, {3, 1, 'g', 0x52}, {4, 1, 'y', 0x16}},
                     5,
                     1},
        SequenceCase{"more colours in ANSI order",
                     ESC "[34;43mb" ESC "[35;42mm" ESC "[36;41mc" ESC "[37;40mw",
                     {{1, 1, 'b', 0x61}, {2, 1, 'm', 0x25}, {3, 1, 'c', 0x43}, {4, 1, 'w', 0x07}},
                     5,
                     1},
        SequenceCase{"? in an SGR is skipped", ESC "[?1;3?4mA", {{1, 1, 'A', 0x09}}, 2, 1},
        SequenceCase{"CUF stops at column 80 and the next character wraps",
                     ESC "[1;70H" ESC "[20Cab",
                     {{80, 1, 'a', 0x07}, {1, 2, 'b', 0x07}},
                     2,
                     2},
        SequenceCase{"an empty parameter counts as 0", ESC "[1;;33ma", {{1, 1, 'a', 0x06}}, 2, 1},
        SequenceCase{"ESC[m resets", ESC "[1;44m" ESC "[ma", {{1, 1, 'a', 0x07}}, 2, 1},
        SequenceCase{
            "codes ANSI.SYS does not know change nothing", ESC "[1;22;25;27;39;49;90;107ma", {{1, 1, 'a', 0x0F}}, 2, 1},
        SequenceCase{"a code wraps modulo 256 (286 is 30)", ESC "[286ma", {{1, 1, 'a', 0x00}}, 2, 1},
        // Malformed and unknown sequences.
        SequenceCase{"an unknown final byte is consumed whole",
                     "a" ESC "[38;2;255;0;0tb",
                     {{1, 1, 'a', 0x07}, {2, 1, 'b', 0x07}, {3, 1, ' ', 0x07}},
                     3,
                     1},
        SequenceCase{"a control byte ends a sequence and is dropped", "ab" ESC "[3\rC", {{3, 1, 'C', 0x07}}, 4, 1},
        SequenceCase{"ESC then another byte drops the ESC", ESC "xA", {{1, 1, 'x', 0x07}, {2, 1, 'A', 0x07}}, 3, 1},
        SequenceCase{"ESC then CR drops the ESC and returns", "ab" ESC "\rX", {{1, 1, 'X', 0x07}}, 2, 1},
        SequenceCase{"ESC ESC [ still starts a sequence", ESC ESC "[31mA", {{1, 1, 'A', 0x04}}, 2, 1},
        SequenceCase{"ESC inside a sequence starts a new one", ESC "[3" ESC "[32mA", {{1, 1, 'A', 0x02}}, 2, 1},
        SequenceCase{"a device status report is consumed", ESC "[6nA", {{1, 1, 'A', 0x07}}, 2, 1},
        SequenceCase{
            "a key reassignment with a quoted string is consumed", ESC "[0;59;\"dir\";13pA", {{1, 1, 'A', 0x07}}, 2, 1},
        SequenceCase{
            "ESC inside a quoted string starts a new sequence", ESC "[\"ab" ESC "[31mA", {{1, 1, 'A', 0x04}}, 2, 1},
        // Modes.
        SequenceCase{"ESC[=7l turns wrap off: column 80 is overwritten",
                     ESC "[=7l" + repeat('a', 79) + "bc",
                     {{79, 1, 'a', 0x07}, {80, 1, 'c', 0x07}, {1, 2, ' ', 0x07}},
                     80,
                     1},
        SequenceCase{"? and no prefix mean the same",
                     ESC "[?7l" + repeat('a', 85) + ESC "[7h" + "XY",
                     {{80, 1, 'X', 0x07}, {1, 2, 'Y', 0x07}},
                     2,
                     2},
        SequenceCase{"a tab with wrap off stops at column 80",
                     ESC "[=7l" ESC "[1;78H\t\tX",
                     {{80, 1, 'X', 0x07}, {1, 2, ' ', 0x07}},
                     80,
                     1}));

TEST(Driver, BellRingsTheHostAndLeavesTheScreen) {
  TestMachine tm;
  tm.process().console.write(tm.machine, "a\a\a");
  EXPECT_EQ(tm.trace.bells, 2);
  // Counted from 0, column 1 is the cell right after the a. That cell, column 2 for cell_at, must
  // still be blank, since a bell is acted on and not drawn.
  EXPECT_EQ(tm.machine.vga.cursor_col(), 1);
  EXPECT_EQ(headless::cell_at(tm.machine.vga, 2, 1), (machine::Cell{' ', 0x07}));
}

TEST(Driver, DeviceStatusReportQueuesNoKeys) {
  TestMachine tm;
  // A terminal commonly answers these requests with bytes the program reads as if typed. This
  // driver swallows them, so nothing but real keys reaches the program.
  tm.process().console.write(tm.machine, ESC "[6n" ESC "[5n");
  EXPECT_FALSE(tm.machine.keyboard.has_byte());
}

TEST(Driver, ModeThreeThroughTheVideoBiosKeepsTheAttribute) {
  TestMachine tm;
  machine::Machine& m = tm.machine;
  // A colour unlike the default, so that the reset to 42, 42, 42 shows.
  m.vga.dac[7] = machine::Rgb6{0, 0, 1};
  tm.process().console.write(m, ESC "[31mhello" ESC "[=3h");
  EXPECT_EQ(m.vga.dac[7], (machine::Rgb6{42, 42, 42}));
  EXPECT_EQ(headless::cell_at(m.vga, 1, 1), (machine::Cell{' ', 0x07}));
  EXPECT_EQ(m.vga.cursor_col(), 0);
  // This must end the test and not just fail it, as back() on an empty vector is undefined.
  ASSERT_FALSE(tm.trace.bios_calls.empty());
  // AH 00h is the BIOS call that sets a video mode, and AL 03h is 80x25 colour text.
  EXPECT_EQ(tm.trace.bios_calls.back().ax, 0x0003);
  // The mode set cleared the screen to 0x07, but the driver's own attribute is separate state: the
  // red from ESC[31m, 0x04, still colours the next character.
  tm.process().console.write(m, "a");
  EXPECT_EQ(headless::cell_at(m.vga, 1, 1), (machine::Cell{'a', 0x04}));
}

// Every standard mode number sets what our adapter shows, mode 03h: the
// screen cleared, the DAC reset, the cursor home, 80x25 text kept. A number
// that is no standard mode changes nothing.
TEST(Driver, OtherStandardModesSetModeThree) {
  // Mode 3 has its own test above, and 7 is missing because it switches the wrap and sets no mode.
  for (int mode : {0, 1, 2, 4, 5, 6, 13, 14, 15, 16, 17, 18, 19}) {
    // For a mode number h and l do the same, unlike for 7, where h turns the wrap on and l turns
    // it off.
    for (char letter : {'h', 'l'}) {
      TestMachine tm;
      machine::Machine& m = tm.machine;
      m.vga.dac[1] = machine::Rgb6{1, 2, 3};
      // This leaves the cursor on the second row, two columns in, so that both zeros below prove a
      // move home.
      tm.process().console.write(m, "hello\r\n  ");
      tm.process().console.write(m, ESC "[=" + std::to_string(mode) + letter);
      std::string where = std::to_string(mode) + letter;
      EXPECT_EQ(headless::text_at(m.vga, 1, 1, 5), "     ") << where;
      EXPECT_EQ(m.vga.cursor_col(), 0) << where;
      EXPECT_EQ(m.vga.cursor_row(), 0) << where;
      EXPECT_EQ(m.vga.dac[1], (machine::Rgb6{0, 0, 42})) << where;
      EXPECT_EQ(m.vga.mode, 0x03) << where;
      // One call only, and with 0003h whatever number the sequence gave.
      ASSERT_EQ(tm.trace.bios_calls.size(), 1u) << where;
      EXPECT_EQ(tm.trace.bios_calls[0].ax, 0x0003) << where;
    }
  }
  TestMachine tm;
  machine::Machine& m = tm.machine;
  // 8 lies between the standard numbers, 20 and 54 beyond them. None may reach the BIOS or touch
  // the text and cursor.
  tm.process().console.write(m, "hello" ESC "[=54h" ESC "[=8h" ESC "[=20l");
  EXPECT_EQ(headless::text_at(m.vga, 1, 1, 5), "hello");
  EXPECT_EQ(m.vga.cursor_col(), 5);
  EXPECT_TRUE(tm.trace.bios_calls.empty());
}

// A file arrives in blocks that can cut a sequence anywhere: the screen must
// not depend on where.
TEST(Driver, SplitWritesGiveTheSameScreen) {
  // The art holds what a cut can hurt: lists of codes, a quoted string, a saved cursor, wrap off
  // and on, a tab and an ESC without its bracket. ESC[38;2;1;2;3t is finished by its t, so the
  // word drawn after it is "end".
  const std::string art =
      ESC "[0;1;34;46m\xdb\xdb\xb2" ESC "[5C\xb1\xb0" ESC "[s" ESC "[12;70H" ESC "[=7lwrapless text" ESC "[=7h" ESC
          "[u" ESC "[0;59;\"dir\";13p" ESC "[38;2;1;2;3tend\r\n\tTAB" ESC "[2A" ESC "[K" ESC "[3B" ESC "xq";
  TestMachine whole;
  whole.process().console.write(whole.machine, art);
  // The cut runs from 1 to one less than the size, so neither write is empty and each place inside
  // each sequence is tried.
  for (std::size_t cut = 1; cut < art.size(); ++cut) {
    TestMachine split;
    split.process().console.write(split.machine, std::string_view(art).substr(0, cut));
    split.process().console.write(split.machine, std::string_view(art).substr(cut));
    ASSERT_EQ(headless::dump_screen(split.machine.vga), headless::dump_screen(whole.machine.vga)) << "cut at " << cut;
    // The cells show the colours of what was drawn, not the one the next character would get, so
    // the attribute is compared by itself.
    ASSERT_EQ(split.process().console.attribute(), whole.process().console.attribute());
  }
}

// Art and prose with every kind of byte the driver knows, made from a fixed
// seed: in writes of any size it must leave the screen that one write
// leaves, although the common bytes and the sequences a write holds whole
// are drawn by another loop than the parser's.
TEST(Driver, WritesOfAnySizeGiveTheScreenOfOne) {
  std::mt19937 rng(34);
  // The C++ standard fixes the numbers mt19937 gives for a seed, but not how its distributions map
  // them. A plain remainder makes the same art with each library, so a failure can be repeated.
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string art;
  while (art.size() < 60000) {
    // Three values in twelve make an SGR and five, 7 to 11, fall to the characters, so text and
    // colour changes make up two thirds of the pieces.
    switch (below(12)) {
      case 0:
      case 1:
      case 2: {  // SGR, one to four codes, any of them, some empty or past 255
        art += ESC "[";
        for (int i = 0, n = 1 + below(4); i < n; ++i) {
          if (i > 0) art += ';';
          // One code in eight is left empty and counts as 0. Of the others, one in eight may go up
          // to 299, where 286 wraps to 30, and the rest stay below 50.
          if (below(8) != 0) art += std::to_string(below(8) == 0 ? below(300) : below(50));
        }
        art += 'm';
        break;
      }
      case 3:  // CUF, the count missing, 0, small or wrapping
        art += ESC "[" + (below(4) == 0 ? std::string() : std::to_string(below(4) == 0 ? below(300) : below(12))) + "C";
        break;
      case 4:
        art += "\r\n";
        break;
      case 5:  // a control byte on its own
        // This picks one of the literal's five characters; a bound of 6 would let in its closing
        // NUL.
        art += "\r\n\b\t\a"[below(5)];
        break;
      case 6: {  // another sequence: a move, an erase, a save and restore, wrap off and on
        static const char* const kOthers[] = {ESC "[12;70H", ESC "[K",           ESC "[s",  ESC "[u",
                                              ESC "[=7l",    ESC "[=7h",         ESC "[3A", ESC "[2D",
                                              ESC "[;5f",    ESC "[0;59;\"x\"p", ESC "x"};
        // The bound has to match the eleven entries above: a larger one reads past the array, and
        // a smaller one leaves the last entries out.
        art += kOthers[below(11)];
        break;
      }
      default: {  // characters: mostly short runs, some long, any byte that is not acted on
        // One run in six has 9 to 98 characters and the others 1 to 4, so there are runs on both
        // sides of the length of eight that the table's cases name, and a long one can pass the
        // end of a row.
        for (int i = 0, n = below(6) == 0 ? 9 + below(90) : 1 + below(4); i < n; ++i) {
          std::uint8_t b = static_cast<std::uint8_t>(below(256));
          // A control byte becomes a letter and is not dropped, so the run keeps its length and no
          // stray ESC swallows the characters after it.
          art += AnsiParser::is_control(b) ? static_cast<char>('a' + below(26)) : static_cast<char>(b);
        }
        break;
      }
    }
  }
  TestMachine whole;
  whole.process().console.write(whole.machine, art);
  // In writes of 1 no sequence arrives whole, while 4096 cuts the art in few places and leaves
  // nearly all of it to the loop for common bytes. The odd sizes shift the cut along the
  // sequences.
  for (std::size_t size : {1, 2, 5, 13, 64, 4096}) {
    TestMachine split;
    for (std::size_t at = 0; at < art.size(); at += size)
      split.process().console.write(split.machine, std::string_view(art).substr(at, size));
    ASSERT_EQ(headless::dump_screen(split.machine.vga), headless::dump_screen(whole.machine.vga))
        << "writes of " << size;
    EXPECT_EQ(split.machine.vga.cursor_col(), whole.machine.vga.cursor_col()) << "writes of " << size;
    EXPECT_EQ(split.machine.vga.cursor_row(), whole.machine.vga.cursor_row()) << "writes of " << size;
    EXPECT_EQ(split.process().console.attribute(), whole.process().console.attribute()) << "writes of " << size;
  }
}

// Bad input: huge parameters and parameter counts are consumed in fixed
// memory and the text after them still shows.
TEST(Driver, HugeParametersAreConsumed) {
  TestMachine tm;
  machine::Machine& m = tm.machine;
  // A power of ten this large is a multiple of 256, so the value is 255 modulo 256, and the move
  // stops at column 80.
  std::string digits = ESC "[" + repeat('9', 100000) + "C";  // the value wraps, the cursor stays on the screen
  tm.process().console.write(m, digits);
  EXPECT_LT(m.vga.cursor_col(), machine::kColumns);
  std::string many = ESC "[";
  // The codes 1 and 44 take turns, 10000 in all, before the closing 32. From 0x07, 1 gives 0x0F,
  // 44 gives 0x1F, and 32 puts green in place of grey for 0x1A; a parser that lost the last code
  // would leave 0x1F.
  for (int i = 0; i < 10000; ++i) many += i % 2 == 0 ? "1;" : "44;";
  many += "32mX";
  // The move above left the cursor at the far right, so it goes home first for the X to land in
  // the first cell.
  tm.process().console.write(m, ESC "[H" + many);
  EXPECT_EQ(headless::cell_at(m.vga, 1, 1), (machine::Cell{'X', 0x1A}));
  EXPECT_EQ(m.vga.cursor_col(), 1);
}

}  // namespace
