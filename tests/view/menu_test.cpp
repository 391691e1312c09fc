// The viewer's start-up, the menu loop's marker moves and key table, and the
// two ways out, each a real run of the program on the headless machine.
#include "screens/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/exit.h"
#include "screens/title.h"
#include "viewer_fixture.h"

using namespace platform;
using namespace viewer_test;

namespace {

// Runs the whole program with keys scheduled at virtual times, then judges the screen, the cursor
// and the traced commands it leaves. A run ends in one of two ways: the script ends while the
// viewer is still waiting for a key, or the viewer leaves and its exit status is set. The first
// key always meets the title, so the menu's own keys come after it, save where a test wants that
// key to act in the menu as well. Marker moves and ways out are tables of cases, each one a fresh
// machine and a fresh run.
TEST(StartUp, TitleWithThePromptOnTheBackgroundTheConsoleStartedWith) {
  TestMachine tm;
  // DOS left the cursor on a yellow-on-blue cell: that is the first attribute.
  tm.machine.vga.at(0, 0) = machine::Cell{' ', 0x1E};
  // With no keys scheduled the run ends at the title's prompt.
  RunResult r = run_viewer(tm, {});
  ASSERT_TRUE(r.script_ended);
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 30, 25, 23), "Press ENTER To Continue");
  // Only the background of the starting cell is taken over: 1Eh gives blue, and the prompt's own
  // foregrounds F, 7 and 8 go on it for 4, 4 and 15 characters.
  EXPECT_EQ(attrs_at(vga, 30, 25, 23),
            std::string("1F 1F 1F 1F 17 17 17 17 ") + "18 18 18 18 18 18 18 18 18 18 18 18 18 18 18");
  // Everything else is the title image, cell for cell.
  EXPECT_TRUE(differences(vga, TITLE, 1, 24, false).empty()) << headless::dump_screen(vga);
  EXPECT_EQ(headless::text_at(vga, 1, 25, 29), std::string(29, ' '));
  EXPECT_EQ(vga.cursor_shape, machine::kCursorHidden);
  // The prompt starts at column 30 and is 23 characters long, so the cursor rests at 30 + 23 = 53.
  // The machine counts from 0, the tests from 1.
  EXPECT_EQ(vga.cursor_col() + 1, 53);
  EXPECT_EQ(vga.cursor_row() + 1, 25);
}

TEST(StartUp, AKeyShowsTheMenuWithTheWhiteMarkerOnTheFirstSlot) {
  TestMachine tm;
  // The blue background the title's prompt used does not reach the menu.
  tm.machine.vga.at(0, 0) = machine::Cell{' ', 0x1E};
  RunResult r = run_viewer(tm, {kSpace});
  ASSERT_TRUE(r.script_ended);
  const machine::VgaText& vga = tm.machine.vga;
  expect_marker_at(vga, {14, 10});
  // Row 1 is left out because the clock and the date are written there, and the marker cells
  // because one of them is white now.
  EXPECT_TRUE(differences(vga, MENU, 2, 25, true).empty()) << headless::dump_screen(vga);
  EXPECT_EQ(vga.cursor_shape, machine::kCursorHidden);
  EXPECT_TRUE(tm.trace.commands.empty());
}

struct MoveCase {
  const char* name;
  std::vector<Key> keys;  // after the key that dismisses the title
  Slot expected;
  // GoogleTest finds this by name and prints the case's name in its messages instead of the raw
  // bytes of the struct.
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

class MarkerMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(MarkerMoves, LeaveOneWhiteMarkerWhereTheMovesEnd) {
  TestMachine tm;
  std::uint64_t t = 100;
  tm.host.key_at(t, kSpace);
  // The title's key comes at 100 ms and the moves at 300, 500 and so on, so each is handled before
  // the next arrives.
  for (const Key& k : GetParam().keys) tm.host.key_at(t += 200, k);
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  // All 26 marker cells are checked, so a move that left the old marker white would fail as well.
  expect_marker_at(tm.machine.vga, GetParam().expected);
  // A move rewrites marker cells only: the rest of the menu stays as copied.
  EXPECT_TRUE(differences(tm.machine.vga, MENU, 2, 25, true).empty()) << headless::dump_screen(tm.machine.vga);
}

std::vector<Key> repeat(Key k, int n) { return std::vector<Key>(static_cast<std::size_t>(n), k); }
std::vector<Key> join(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The letters H, K, M and P have the codes 48h, 4Bh, 4Dh and 50h, which are the scan codes of up,
// left, right and down. The Alt function keys used here have scan codes 20h higher, the lower-case
// letters: Alt-F9 is 70h, 'p', and upper-cased 50h, down. Twelve downs reach row 22 from row 10,
// so the last two of the fourteen must change nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, MarkerMoves,
    testing::Values(
        MoveCase{"UpAtTheTopRowStays", {kUp}, {14, 10}},
        MoveCase{"DownAtTheBottomRowStays", repeat(kDown, 14), {14, 22}},
        MoveCase{"LeftInTheLeftColumnStays", {kDown, kLeft}, {14, 11}},
        MoveCase{"RightInTheRightColumnStays", join(repeat(kDown, 12), {kRight, kRight}), {42, 22}},
        MoveCase{"RightThenLeftKeepsTheRow", {kDown, kDown, kDown, kRight, kLeft}, {14, 13}},
        MoveCase{"UpFromTheRightColumnKeepsTheColumn", {kRight, kDown, kDown, kUp}, {42, 11}},
        MoveCase{"ArrowKeys", {kDown, kDown, kRight, kUp}, {42, 11}},
        MoveCase{"LowerCaseLetters", {typed('p'), typed('p'), typed('m'), typed('h'), typed('k')}, {14, 11}},
        MoveCase{"UpperCaseLetters", {typed('P'), typed('M'), typed('P'), typed('H'), typed('K')}, {14, 11}},
        MoveCase{"AltFunctionKeysUpperCasedToArrows", {kAltF9, kAltF6, kAltF9, kAltF1, kAltF4}, {14, 11}},
        MoveCase{"OtherKeysDoNothing", {typed('x'), typed('1'), kF1, kSpace, typed('\t'), Key{0xE0, 0}}, {14, 10}}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(MarkerMoves, KeysTypedAheadAreEachReadInTurn) {
  TestMachine tm;
  tm.host.key_at(100, kSpace);
  // Six keys arrive at the same moment; five downs from row 10 give row 15, so a dropped key would
  // show in the marker's place.
  for (int i = 0; i < 5; ++i) tm.host.key_at(150, kDown);
  tm.host.key_at(150, kRight);
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  expect_marker_at(tm.machine.vga, {42, 15});
}

TEST(StartUp, AnArrowAtTheTitleMovesTheMarkerAtOnce) {
  TestMachine tm;
  // The one key both dismisses the title and is acted on by the menu.
  RunResult r = run_viewer(tm, {kDown});
  ASSERT_TRUE(r.script_ended);
  expect_marker_at(tm.machine.vga, {14, 11});
}

struct ExitCase {
  const char* name;
  std::vector<Key> keys;
  int status;
  friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
};

class Leaving : public testing::TestWithParam<ExitCase> {};

TEST_P(Leaving, EscKeepsTheExitScreenQuitResetsTheMode) {
  TestMachine tm;
  for (std::size_t i = 0; i < GetParam().keys.size(); ++i) tm.host.key_at(100 + 200 * i, GetParam().keys[i]);
  RunResult r = tm.run(zelkview::main);
  // An assertion rather than an expectation, since the next line dereferences the status.
  ASSERT_TRUE(r.exit_status.has_value());
  EXPECT_EQ(*r.exit_status, GetParam().status);
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(vga.cursor_shape, machine::kCursorUnderline);
  // The status tells the two ways out apart: 1 for Esc, which leaves the exit screen standing, and
  // 0 for quitting, which runs the mode command.
  if (GetParam().status == 1) {
    EXPECT_TRUE(tm.trace.commands.empty());
    EXPECT_TRUE(differences(vga, EXIT, 1, 25, false).empty()) << headless::dump_screen(vga);
    EXPECT_EQ(vga.cursor_col() + 1, 14);
    EXPECT_EQ(vga.cursor_row() + 1, 10);
  } else {
    EXPECT_EQ(tm.trace.commands, std::vector<std::string>{"MODE CO80"});
    // The mode reset cleared the exit screen.
    EXPECT_EQ(headless::text_at(vga, 1, 1, 80), std::string(80, ' '));
    // The inner parentheses keep the macro from splitting the braced cell at its comma.
    EXPECT_EQ(headless::cell_at(vga, 40, 10), (machine::Cell{' ', 0x07}));
  }
}

// PgDn has scan code 51h, 'Q', and Alt-F10 71h, 'q', so they quit as the letters do.
INSTANTIATE_TEST_SUITE_P(Keys, Leaving,
                         testing::Values(ExitCase{"Esc", {kSpace, kEsc}, 1},
                                         ExitCase{"EscAfterMoves", {kSpace, kDown, kRight, kEsc}, 1},
                                         ExitCase{"UpperQ", {kSpace, typed('Q')}, 0},
                                         ExitCase{"LowerQ", {kSpace, typed('q')}, 0},
                                         ExitCase{"PgDn", {kSpace, kPgDn}, 0}, ExitCase{"AltF10", {kSpace, kAltF10}, 0},
                                         ExitCase{"PgDnAtTheTitle", {kPgDn}, 0}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

}  // namespace
