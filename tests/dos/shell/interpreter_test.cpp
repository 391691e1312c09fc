// system and the built-in command interpreter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "tests/support/run_body.h"
#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::dos;
using testing_support::run_body;

namespace {

// Runs command lines through libc::system in a body on a TestMachine, then checks the return
// value, the screen, the recorded BIOS calls and the program's own conio state. Return values
// start at -2, which no test expects, so a call that was never reached cannot pass. What a later
// command may overwrite is copied inside the body; the rest is read once run_body has returned.
struct ModeCase {
  const char* line;
  bool sets_mode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class ModeCo80 : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeCo80, AnyLetterCaseAndBlanksSetModeThree) {
  TestMachine tm;
  // A palette entry, a cell and the cursor shape are spoiled beforehand, so a line that sets the
  // mode must restore all three to match below.
  tm.machine.vga.dac[7] = machine::Rgb6{0, 0, 1};
  tm.machine.vga.at(10, 10) = machine::Cell{'Q', 0x4F};
  int result = -2;
  run_body(tm, [&] {
    libc::_setcursortype(0);
    result = libc::system(GetParam().line);
  });
  EXPECT_EQ(result, 0);
  const machine::VgaText& vga = tm.machine.vga;
  // Computed for both kinds of line: one that is not the command must leave the spoiled entry
  // alone, though it too returns 0.
  bool reset = vga.dac[7] == (machine::Rgb6{42, 42, 42});
  EXPECT_EQ(reset, GetParam().sets_mode);
  if (GetParam().sets_mode) {
    EXPECT_EQ(vga.cursor_shape, machine::kCursorUnderline);
    EXPECT_EQ(vga.at(10, 10), (machine::Cell{0x20, 0x07}));
    EXPECT_EQ(vga.cursor_col(), 0);
    EXPECT_EQ(vga.cursor_row(), 0);
    // Through the video BIOS: a set-mode call with AL 03h.
    bool saw_set_mode = false;
    // The whole of ax is compared, so AH must be 00h as well.
    for (const machine::Regs& r : tm.trace.bios_calls) saw_set_mode |= r.ax == 0x0003;
    EXPECT_TRUE(saw_set_mode);
  }
  // Fatal, because the next line indexes the first entry; that entry must keep the blanks and
  // letter case of the line as given.
  ASSERT_EQ(tm.trace.commands.size(), 1u);
  EXPECT_EQ(tm.trace.commands[0], GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Lines, ModeCo80,
                         testing::Values(ModeCase{"mode co80", true}, ModeCase{"MODE CO80", true},
                                         ModeCase{"  Mode   cO80  ", true}, ModeCase{"\tmode co80\t", true},
                                         ModeCase{"mode co40", false}, ModeCase{"modeco80", false},
                                         ModeCase{"mode co80 x", false}));

TEST(System, UnknownCommandGetsTheInterpretersMessageAndReturnsZero) {
  TestMachine tm;
  int result = -2;
  run_body(tm, [&] { result = libc::system("format c:"); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, 24), "Bad command or file name");
  EXPECT_EQ(tm.machine.vga.cursor_row(), 1);
  EXPECT_EQ(tm.machine.vga.cursor_col(), 0);
}

TEST(System, NeverStartsAProgramWhateverTheLineOrEnvironment) {
  // Were a shell started, it would create this file.
  const char* marker = "system_test_marker";
  // A file left by an earlier run would look like the work of a shell.
  std::remove(marker);
  ::setenv("COMSPEC", "/bin/sh", 1);
  TestMachine tm;
  int a = -2, b = -2;
  run_body(tm, [&] {
    a = libc::system("touch system_test_marker");
    b = libc::system("/bin/sh -c 'touch system_test_marker'");
  });
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_NE(::access(marker, 0), 0) << "a command line reached a real shell";
  ::unsetenv("COMSPEC");
}

TEST(System, LinesOfOneHundredTwentyFourCharactersOrMoreRunNothing) {
  TestMachine tm;
  std::string ok_line = "mode co80" + std::string(114, ' ');    // 123 characters
  std::string long_line = "mode co80" + std::string(115, ' ');  // 124
  int at_limit = -2, over = -2, empty = -2;
  machine::VgaText before_over;
  run_body(tm, [&] {
    current_machine().vga.dac[7] = machine::Rgb6{0, 0, 1};
    // The long line goes first and the screen is copied right after it, since the 123-character
    // line further down restores the same palette entry.
    over = libc::system(long_line.c_str());
    before_over = current_machine().vga;
    empty = libc::system("");
    at_limit = libc::system(ok_line.c_str());
  });
  EXPECT_EQ(over, -1);
  EXPECT_EQ(before_over.dac[7], (machine::Rgb6{0, 0, 1}));
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(at_limit, 0);
  EXPECT_EQ(tm.machine.vga.dac[7], (machine::Rgb6{42, 42, 42}));
}

TEST(System, KeepsTheProgramsWindowAndColours) {
  TestMachine tm;
  ConioState before, after;
  run_body(tm, [&] {
    libc::window(2, 3, 40, 20);
    libc::textcolor(14);
    libc::textbackground(1);
    before = current_process().conio;
    // One line that resets the screen and one that prints a message: neither may disturb the
    // window or the attribute.
    libc::system("MODE CO80");
    libc::system("nonsense");
    after = current_process().conio;
  });
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(after.attribute, before.attribute);
}

TEST(System, KeysTheInterpreterDoesNotReadStayWaiting) {
  TestMachine tm;
  tm.host.type_at(0, "k");
  int key = 0;
  run_body(tm, [&] {
    // The delay lets the key arrive before the command runs, so getch gets it only if system left
    // it waiting.
    libc::delay(10);
    libc::system("MODE CO80");
    key = libc::getch();
  });
  EXPECT_EQ(key, 'k');
}

}  // namespace
