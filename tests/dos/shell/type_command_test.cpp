// TYPE through system on the headless machine: what reaches the screen, the
// interpreter's messages, letter case, Ctrl-Z, and the driver's own colours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "tests/support/run_body.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::dos;
using testing_support::run_body;

#define ESC "\x1b"

namespace {

// Each test in a fresh directory of its own.
class TypeCommand : public platform::testing_support::InTemporaryDirectory {
 protected:
  static void make_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Runs the command lines on a cleared screen, each through system.
  static void run_lines(TestMachine& tm, std::initializer_list<const char*> lines,
                        std::vector<int>* results = nullptr) {
    run_body(tm, [&] {
      libc::clrscr();
      for (const char* line : lines) {
        int r = libc::system(line);
        if (results != nullptr) results->push_back(r);
      }
    });
  }
};

TEST_F(TypeCommand, StopsAtTheFirstCtrlZSoSauceNeverShows) {
  std::string sauce = "SAUCE00" + std::string(35, 'T') + std::string(86, ' ');
  make_file("KA-01.ANS", "ABC" ESC "[1;31mD\x1a" ESC "[2JCOMNThidden" + sauce);
  TestMachine tm;
  run_lines(tm, {"TYPE KA-01.ANS"});
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 1, 1, 5), "ABCD ") << headless::dump_screen(vga);
  EXPECT_EQ(headless::cell_at(vga, 4, 1), (machine::Cell{'D', 0x0C}));
  for (int row = 2; row <= machine::kRows; ++row) EXPECT_EQ(headless::text_at(vga, 1, row, 80), std::string(80, ' '));
  EXPECT_EQ(vga.cursor_col(), 4);
  EXPECT_EQ(vga.cursor_row(), 0);
}

struct CaseLookup {
  const char* on_disk;
  const char* command;
};

void PrintTo(const CaseLookup& c, std::ostream* os) { *os << c.on_disk << " by " << c.command; }

class TypeLetterCase : public TypeCommand, public testing::WithParamInterface<CaseLookup> {};

TEST_P(TypeLetterCase, FindsTheFileWhateverTheCase) {
  make_file(GetParam().on_disk, "found it");
  TestMachine tm;
  run_lines(tm, {GetParam().command});
  EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, 8), "found it") << headless::dump_screen(tm.machine.vga);
}

INSTANTIATE_TEST_SUITE_P(Names, TypeLetterCase,
                         testing::Values(CaseLookup{"KA-01.ANS", "type ka-01.ans"},
                                         CaseLookup{"ka-01.ans", "TYPE KA-01.ANS"},
                                         CaseLookup{"Ka-01.Ans", "Type kA-01.aNS"}));

TEST_F(TypeCommand, ExactSpellingWinsOverOtherCases) {
  make_file("ka-01.ans", "lower");
  make_file("KA-01.ANS", "upper");
  TestMachine tm;
  run_lines(tm, {"TYPE ka-01.ans", "TYPE KA-01.ANS", "TYPE Ka-01.ans"});
  EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, 15), "lowerupperupper");
}

// The interpreter's messages stand on a row of their own from column 1:
// at the cursor when it is at the start of a row, else on the next row.
struct MessageCase {
  const char* what;
  std::string setup;  // "dir", "fifo", "dangling", "loop" or nothing
  const char* line;
  const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.what; }

class TypeMessages : public TypeCommand, public testing::WithParamInterface<MessageCase> {};

TEST_P(TypeMessages, ShowTheMessageAndReturnZero) {
  const MessageCase& c = GetParam();
  if (c.setup == "dir") {
    ASSERT_EQ(mkdir("DIR.ANS", 0755), 0);
  }
  if (c.setup == "fifo") {
    ASSERT_EQ(mkfifo("PIPE.ANS", 0644), 0);
  }
  if (c.setup == "dangling") {
    ASSERT_EQ(symlink("nowhere.ans", "KA-01.ANS"), 0);
    ASSERT_EQ(symlink("nowhere.ans", "ka-02.ans"), 0);
  }
  if (c.setup == "loop") {
    ASSERT_EQ(symlink("KA-01.ANS", "KA-01.ANS"), 0);
  }
  std::string msg = c.message;
  int len = static_cast<int>(msg.size());
  {
    TestMachine tm;
    std::vector<int> results;
    run_lines(tm, {c.line}, &results);
    ASSERT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, len + 1), msg + " ") << headless::dump_screen(tm.machine.vga);
    EXPECT_EQ(tm.machine.vga.cursor_col(), 0);
    EXPECT_EQ(tm.machine.vga.cursor_row(), 1);
  }
  {
    // With the cursor in the middle of a row, the message starts the next.
    TestMachine tm;
    run_body(tm, [&] {
      libc::clrscr();
      libc::gotoxy(10, 5);
      libc::system(c.line);
    });
    EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 6, len), msg) << headless::dump_screen(tm.machine.vga);
    EXPECT_EQ(headless::text_at(tm.machine.vga, 10, 5, 10), std::string(10, ' '));
    EXPECT_EQ(tm.machine.vga.cursor_col(), 0);
    EXPECT_EQ(tm.machine.vga.cursor_row(), 6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TypeMessages,
    testing::Values(MessageCase{"missing", "", "TYPE NE-03.ANS", "File not found - NE-03.ANS"},
                    MessageCase{"missing, name as given", "", "type ne-03.ans", "File not found - ne-03.ans"},
                    MessageCase{"a directory part", "", "TYPE ../KA-01.ANS", "File not found - ../KA-01.ANS"},
                    MessageCase{"a directory", "dir", "TYPE dir.ans", "Access denied"},
                    MessageCase{"a FIFO, never opened for reading", "fifo", "TYPE PIPE.ANS", "Access denied"},
                    MessageCase{"a dangling symlink", "dangling", "TYPE KA-01.ANS", "File not found - KA-01.ANS"},
                    MessageCase{"a dangling symlink, other case", "dangling", "TYPE KA-02.ANS",
                                "File not found - KA-02.ANS"},
                    MessageCase{"a symlink to itself", "loop", "TYPE ka-01.ans", "File not found - ka-01.ans"},
                    MessageCase{"no name", "", "TYPE", "Required parameter missing"},
                    MessageCase{"several names", "", "TYPE A.ANS B.ANS C.ANS", "Too many parameters - B.ANS"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return "case" + std::to_string(info.index); });

// Root reads a mode-000 file, so the check runs in a child that has become
// the unprivileged user nobody.
TEST_F(TypeCommand, UnreadableFileIsAccessDenied) {
  make_file("SECRET.ANS", "secret");
  ASSERT_EQ(chmod("SECRET.ANS", 0), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    if (access("SECRET.ANS", R_OK) == 0) _exit(3);  // still privileged: the check would prove nothing
    TestMachine tm;
    std::vector<int> results;
    run_lines(tm, {"TYPE SECRET.ANS"}, &results);
    bool ok = results == std::vector<int>{0} && headless::text_at(tm.machine.vga, 1, 1, 14) == "Access denied " &&
              tm.machine.vga.cursor_row() == 1;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong screen, 2: could not drop privileges, 3: file still readable";
}

// The driver's attribute is its own: it lasts from one TYPE to the next, the
// program's colours never change it, and it never changes theirs.
TEST_F(TypeCommand, DriverColoursAndProgramColoursStayApart) {
  make_file("RED.ANS", ESC "[1;31mred");
  make_file("PLAIN.ANS", "plain");
  TestMachine tm;
  std::uint8_t conio_after = 0, driver_after_textcolor = 0;
  run_body(tm, [&] {
    libc::textcolor(14);
    libc::textbackground(1);
    libc::clrscr();
    libc::system("TYPE RED.ANS");
    libc::gotoxy(1, 2);
    libc::cprintf("prompt");
    libc::textcolor(2);
    driver_after_textcolor = current_process().console.attribute();
    libc::gotoxy(1, 3);
    libc::system("TYPE PLAIN.ANS");
    conio_after = current_process().conio.attribute;
  });
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::cell_at(vga, 1, 1), (machine::Cell{'r', 0x0C}));
  EXPECT_EQ(headless::cell_at(vga, 1, 2), (machine::Cell{'p', 0x1E}));
  EXPECT_EQ(driver_after_textcolor, 0x0C);
  EXPECT_EQ(headless::cell_at(vga, 1, 3), (machine::Cell{'p', 0x0C}));
  EXPECT_EQ(conio_after, 0x12);
}

// An unfinished sequence at the end of a file is dropped with the file: it
// does not eat what the next command writes.
TEST_F(TypeCommand, TruncatedSequenceEndsWithTheFile) {
  make_file("CUT.ANS", "cut" ESC "[1;3");
  TestMachine tm;
  run_lines(tm, {"TYPE CUT.ANS", "TYPE MISSING.ANS"});
  EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 2, 28), "File not found - MISSING.ANS")
      << headless::dump_screen(tm.machine.vga);
}

// Ctrl-C while TYPE works stops it between two blocks as DOS did: ^C at the
// cursor, a new line, and system returns to the program. Here the break comes
// at the third call to serve, after two blocks of 16 KiB; the second ends in
// MARK!, which the wrap leaves on the last row at columns 44 to 48.
TEST_F(TypeCommand, CtrlCStopsTheTypeBetweenBlocks) {
  make_file("LONG.ANS", std::string(2 * 16384 - 5, 'x') + "MARK!" + std::string(50000, 'y') + "LAST");
  TestMachine tm;
  tm.host.break_while_working(3);
  tm.host.key_at(10, machine::Key{'k', 0x25});
  std::vector<int> results;
  int after = -1;
  run_body(tm, [&] {
    libc::clrscr();
    results.push_back(libc::system("TYPE LONG.ANS"));
    after = libc::getch();  // the program goes on
  });
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(results, std::vector<int>{0});
  EXPECT_EQ(headless::text_at(vga, 44, 24, 8), "MARK!^C ") << headless::dump_screen(vga);
  EXPECT_EQ(vga.cursor_col(), 0);
  EXPECT_EQ(vga.cursor_row(), 24);
  EXPECT_EQ(headless::dump_screen(vga).find('y'), std::string::npos) << "nothing after the break is shown";
  EXPECT_EQ(after, 'k') << "the program goes on after the TYPE";
}

// At a line speed TYPE waits for each character of the line, and the break
// key is looked for after every such wait: it stops the TYPE within a
// character, ^C right after what had come.
TEST_F(TypeCommand, CtrlCStopsATypeAtALineSpeed) {
  make_file("SLOW.ANS", "ABCDEFGHIJ" + std::string(1000, 'z'));
  TestMachine tm;
  tm.settings.baud = 2400;
  tm.host.key_at(20, machine::Key{0x03, 0x2E});  // Ctrl-C 20 ms in: about five characters have come
  run_lines(tm, {"TYPE SLOW.ANS"});
  const machine::VgaText& vga = tm.machine.vga;
  std::string row = headless::text_at(vga, 1, 1, 20);
  std::size_t at = row.find("^C");
  ASSERT_NE(at, std::string::npos) << headless::dump_screen(vga);
  EXPECT_GT(at, 0u) << "some of the piece came before the break";
  EXPECT_EQ(row.substr(0, at), std::string("ABCDEFGHIJ").substr(0, at)) << row;
  EXPECT_LT(at, 10u) << "the break waited for the whole piece";
  EXPECT_EQ(headless::dump_screen(vga).find('z'), std::string::npos);
  // The virtual clock moved as the line brought them: 240 characters a second.
  EXPECT_GE(tm.host.now_us(), at * 1'000'000 / 240);
}

// 50 MB go through in fixed blocks: a sparse file whose hole is NUL
// characters, drawn with wrap off so they pile up in column 80, then a last
// block that homes the cursor.
TEST_F(TypeCommand, FiftyMegabyteFileIsStreamedToTheEnd) {
  const off_t size = 50L * 1024 * 1024;
  const std::string head = ESC "[=7l" ESC "[5;1HTOP";
  const std::string tail = ESC "[=7h" ESC "[HEND\x1aNOT SHOWN";
  {
    int fd = open("BIG.ANS", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(fd);
  }
  TestMachine tm;
  run_lines(tm, {"TYPE BIG.ANS"});
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 1, 1, 4), "END ") << headless::dump_screen(vga);
  EXPECT_EQ(headless::text_at(vga, 1, 5, 3), "TOP");
  EXPECT_EQ(headless::cell_at(vga, 4, 5), (machine::Cell{0x00, 0x07}));
  EXPECT_EQ(headless::cell_at(vga, 80, 5), (machine::Cell{0x00, 0x07}));
  EXPECT_EQ(headless::cell_at(vga, 1, 6), (machine::Cell{' ', 0x07}));
  EXPECT_EQ(vga.cursor_col(), 3);
  EXPECT_TRUE(tm.process().console.wraps());
}

}  // namespace
