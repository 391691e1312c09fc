// ZELK.APP: its exact bytes, how it replaces what was there, and what the
// user is told when it cannot be written.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/files/replace_file.h"
#include "platform/headless/screen_dump.h"
#include "screens/app4.h"
#include "tests/gen/generator_run.h"

using namespace platform;
using gen_testing::file_bytes;
using gen_testing::press_through_both_pauses;
using gen_testing::type_answers;

namespace {

// Runs zelkgen2::main on a TestMachine in a temporary directory and checks ZELK.APP and what the
// user is shown. Keys are queued before tm.run, first those for the two pauses and then the six
// answers, since the run takes its input from that queue. A failed write shows in
// messages_after_exit, not in the exit status, which is 1 either way. Tests that need a killed run
// or fewer rights fork a child and look at what it left behind or sent back through a pipe.
struct FileCase {
  const char* name;
  std::vector<std::string> answers;
  std::string expected;
  int bells;  // characters refused for want of room
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// 82 bytes: 16 for the heading, 3 for CR LF CR, then 9, 13, 18, 9, 5 and 9 for the six lines.
// "Name:" is followed by two blanks, the other labels by one.
const std::string kEmpty = std::string("zELK Application\r\n\r") +
                           "Name:  \r\nReal Name: \r\nWhat Can Ya Do: \r\nBoard: \r\n#: \r\nReach: \r\n";

class ApplicationFile : public gen_testing::InTemporaryDirectory, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ApplicationFile, HoldsTheSevenLinesByteForByte) {
  const FileCase& c = GetParam();
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, c.answers);
  RunResult r = tm.run(zelkgen2::main);
  ASSERT_EQ(r.exit_status, 1);
  EXPECT_EQ(file_bytes("ZELK.APP"), c.expected);
  // The last case types 30 characters where 24 fit, so 6 are refused, each with a bell; the answer
  // of exactly 24 in the case before it rings none.
  EXPECT_EQ(tm.trace.bells, c.bells);
  EXPECT_TRUE(tm.process().messages_after_exit.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ApplicationFile,
    ::testing::Values(FileCase{"AllEmpty", {"", "", "", "", "", ""}, kEmpty, 0},
                      FileCase{"HandleOnly",
                               {"abc", "", "", "", "", ""},
                               std::string("zELK Application\r\n\rName:  abc\r\n") +
                                   "Real Name: \r\nWhat Can Ya Do: \r\nBoard: \r\n#: \r\nReach: \r\n",
                               0},
                      FileCase{
                          "SixLengthsOneOfExactly24",
                          {"Nyx", "Ada Q. Tillman", "ANSi, a bit of Pascal", "The Rusty Anchor", "555-0199",
                           "Any board, ask for Nyx.."},
                          std::string("zELK Application\r\n\rName:  Nyx\r\nReal Name: Ada Q. Tillman\r\n") +
                              "What Can Ya Do: ANSi, a bit of Pascal\r\nBoard: The Rusty Anchor\r\n#: 555-0199\r\n" +
                              "Reach: Any board, ask for Nyx..\r\n",
                          0},
                      FileCase{"ThirtyCharactersKeepTheFirst24",
                               {"abcdefghijklmnopqrstuvwxyz0123", "", "", "", "", ""},
                               std::string("zELK Application\r\n\rName:  abcdefghijklmnopqrstuvwx\r\n") +
                                   "Real Name: \r\nWhat Can Ya Do: \r\nBoard: \r\n#: \r\nReach: \r\n",
                               6}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

using ApplicationFileLayout = gen_testing::InTemporaryDirectory;

TEST_F(ApplicationFileLayout, EmptyAnswersGiveThe82BytesWithALoneCarriageReturnAfterTheHeader) {
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  tm.run(zelkgen2::main);
  std::string bytes = file_bytes("ZELK.APP");
  ASSERT_EQ(bytes.size(), 82u);
  EXPECT_EQ(bytes.substr(16, 3), "\r\n\r");
  EXPECT_EQ(bytes.substr(19, 5), "Name:");
}

TEST_F(ApplicationFileLayout, HandleAbcStandsAtBytes19To30) {
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"abc", "", "", "", "", ""});
  tm.run(zelkgen2::main);
  std::string bytes = file_bytes("ZELK.APP");
  // The 82 bytes of an empty form and 3 for the handle; its line takes 7 + 3 + 2 = 12 bytes from
  // offset 19.
  ASSERT_EQ(bytes.size(), 85u);
  EXPECT_EQ(bytes.substr(19, 12), "Name:  abc\r\n");
}

TEST_F(ApplicationFileLayout, InputEndedBeforeAnyLineLeavesEveryFieldEmpty) {
  TestMachine tm;
  press_through_both_pauses(tm);
  // Ctrl-Z and one Enter are all that is typed: the end of input has to answer all six questions,
  // as no keys follow for the others.
  tm.host.type_at(3100, "\x1a\r");
  RunResult r = tm.run(zelkgen2::main);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(file_bytes("ZELK.APP"), kEmpty);
}

// Glyphs whose code page 437 code is a control code are refused with the
// bell and nothing else happens: a heart is not Ctrl-C, a note not Enter, an
// arrow not Esc or Ctrl-Z. Tab and Ctrl-A, which keys make, are stored.
TEST_F(ApplicationFileLayout, TypedGlyphsOfControlCodesAreRefusedAndTheRunReachesTheCredits) {
  TestMachine tm;
  press_through_both_pauses(tm);
  std::uint64_t at = 3100;
  for (const char* answer : {"Nyx", "Ada\tT", "I draw \u2665 art", "A\u266AB", "\x01x", "\u2190\u2192\u2302"}) {
    tm.host.type_utf8_at(at, std::string(answer) + "\r");
    at += 100;
  }
  RunResult r = tm.run(zelkgen2::main);
  ASSERT_EQ(r.exit_status, 1);
  EXPECT_EQ(file_bytes("ZELK.APP"), std::string("zELK Application\r\n\rName:  Nyx\r\nReal Name: Ada\tT\r\n") +
                                        "What Can Ya Do: I draw  art\r\nBoard: AB\r\n#: \x01x\r\nReach: \r\n");
  // One for the heart, one for the note and three for the last answer, which leaves Reach empty.
  EXPECT_EQ(tm.trace.bells, 5);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // APP4 holds a character byte and an attribute byte per cell, row by row, while col and row
      // count from 1: column 3 of row 2 is at (80 + 2) * 2 = 164.
      std::size_t cell = static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2;
      ASSERT_EQ(headless::cell_at(tm.machine.vga, col, row), (machine::Cell{APP4.bytes[cell], APP4.bytes[cell + 1]}))
          << "credits not shown at " << col << "," << row << "\n"
          << headless::dump_screen(tm.machine.vga);
    }
}

using Replacing = gen_testing::InTemporaryDirectory;

// 500 bytes against 82: a file written over without being cut would still end in x's.
TEST_F(Replacing, ALongerFileIsReplacedWhole) {
  { std::ofstream("ZELK.APP", std::ios::binary) << std::string(500, 'x'); }
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  tm.run(zelkgen2::main);
  EXPECT_EQ(file_bytes("ZELK.APP"), kEmpty);
}

TEST_F(Replacing, ASymlinkIsReplacedAndItsTargetLeftAlone) {
  { std::ofstream("target.txt", std::ios::binary) << "keep me"; }
  ASSERT_EQ(symlink("target.txt", "ZELK.APP"), 0);
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  tm.run(zelkgen2::main);
  struct stat st {};
  // lstat looks at the name itself; stat would follow a link and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat("ZELK.APP", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(file_bytes("ZELK.APP"), kEmpty);
  EXPECT_EQ(file_bytes("target.txt"), "keep me");
}

TEST_F(Replacing, ANewFileGetsReadAndWriteAsTheUmaskAllows) {
  mode_t previous = umask(027);
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  tm.run(zelkgen2::main);
  // The umask belongs to the whole process, so it is put back before a fatal assertion can leave
  // the test.
  umask(previous);
  struct stat st {};
  ASSERT_EQ(stat("ZELK.APP", &st), 0);
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing else is left in the directory: no temporary file.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 1);
}

// The replacement keeps the old file's permission bits, and (where the
// process may set them, that is as root) its owner and group: an application
// kept private stays private.
class KeepsProtection : public gen_testing::InTemporaryDirectory, public ::testing::WithParamInterface<mode_t> {};

TEST_P(KeepsProtection, ModeOwnerAndGroupOfTheOldFile) {
  { std::ofstream("ZELK.APP", std::ios::binary) << std::string(500, 'x'); }
  ASSERT_EQ(chmod("ZELK.APP", GetParam()), 0);
  bool as_root = geteuid() == 0;
  if (as_root) {
    // An owner other than the running process, so the new file has it only if the replacement
    // hands it over.
    ASSERT_EQ(chown("ZELK.APP", 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat("ZELK.APP", &before), 0);
  mode_t previous = umask(0);  // the umask has no say over a file that was there
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  tm.run(zelkgen2::main);
  umask(previous);
  EXPECT_EQ(file_bytes("ZELK.APP"), kEmpty);
  struct stat after {};
  ASSERT_EQ(stat("ZELK.APP", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten in place";
  EXPECT_EQ(after.st_mode & 07777, GetParam());
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

INSTANTIATE_TEST_SUITE_P(Modes, KeepsProtection, ::testing::Values(0600, 0640, 0604, 0660, 0666),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Mode%04o", info.param);
                           return std::string(name);
                         });

// What a killed run can leave: its new file named just before the rename.
// The next run removes it, but not that of a run still going.
using KilledRun = gen_testing::InTemporaryDirectory;

int entries_in(const std::filesystem::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Starts a child that replaces ZELK.APP with "secret answers" and stops just
// before the rename: killed there, or waiting there for ever.
pid_t replacing_child(void (*before_rename)()) {
  pid_t child = fork();
  if (child == 0) {
    platform::dos::replace_file("ZELK.APP", "secret answers", before_rename);
    // The child must not return into the test framework or run the exit handlers it copied from
    // its parent.
    _exit(0);
  }
  return child;
}

void run_the_generator_again() {
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  tm.run(zelkgen2::main);
}

// Ends a child however the test ends.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    // The pid must be positive, because kill with -1 signals every process the caller may signal.
    // The wait afterwards reaps the child, so no zombie is left.
    if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
  }
};

TEST_F(KilledRun, LeavesNoCopyOfTheAnswersOnceTheNextRunHasEnded) {
  { std::ofstream("ZELK.APP", std::ios::binary) << "old"; }
  ChildGuard waiting{replacing_child([] {
    for (;;) pause();
  })};
  // Polls for up to 500 * 10 ms = 5 s, since fork says nothing of how far the child has got; its
  // new file is the sign that it has started.
  for (int i = 0; i < 500 && entries_in(dir()) < 2; ++i) usleep(10'000);
  ASSERT_EQ(entries_in(dir()), 2) << "ZELK.APP and the new file of the run still going";
  pid_t killed = replacing_child([] { raise(SIGKILL); });
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(file_bytes("ZELK.APP"), "old");
  ASSERT_EQ(entries_in(dir()), 3) << "and that of the killed run";

  run_the_generator_again();
  EXPECT_EQ(file_bytes("ZELK.APP"), kEmpty);
  EXPECT_EQ(entries_in(dir()), 2) << "the killed run's file is gone, that of the run still going stays";

  kill(waiting.pid, SIGKILL);
  // Reaped before the generator runs again, so the process is really gone; its file is then one of
  // a killed run, and only ZELK.APP remains.
  ASSERT_EQ(waitpid(waiting.pid, &status, 0), waiting.pid);
  // Keeps the guard from signalling a number that the system may already have given to another
  // process.
  waiting.pid = -1;
  run_the_generator_again();
  EXPECT_EQ(entries_in(dir()), 1);
}

using CannotWrite = gen_testing::InTemporaryDirectory;

const std::vector<std::string> kAnswers = {"Nyx", "Ada Tillman", "ANSi", "The Rusty Anchor", "555-0199", "email"};

void expect_word_of_failure(const std::vector<std::string>& messages, const std::string& reason) {
  // Fatal, as messages[0] is read next; it leaves only this helper, and the calling test goes on.
  ASSERT_EQ(messages.size(), 1u);
  const std::string& m = messages[0];
  // rfind with position 0 can match only at the very start, so this is a prefix check and the text
  // after the reason is free.
  EXPECT_EQ(m.rfind("ZELK.APP could not be written: " + reason, 0), 0u) << m;
  std::vector<std::string> lines;
  // Splits at newlines. After the last one find gives npos, min turns that into the size, and
  // start then passes the size and ends the loop: "a\nb" gives 0 to 1 and 2 to 3, then start is 4.
  for (std::size_t start = 0; start <= m.size();) {
    std::size_t end = std::min(m.find('\n', start), m.size());
    lines.push_back(m.substr(start, end - start));
    start = end + 1;
  }
  for (const char* line : {"Name:  Nyx", "Real Name: Ada Tillman", "What Can Ya Do: ANSi", "Board: The Rusty Anchor",
                           "#: 555-0199", "Reach: email"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " missing from:\n" << m;
  }
  // Lines in the file end in CR LF; in the message they must end in a bare newline.
  EXPECT_EQ(m.find('\r'), std::string::npos);
}

TEST_F(CannotWrite, ADirectoryInTheWayIsReportedWithTheAnswersAndTheRunGoesOn) {
  // A rename cannot put a file over a directory, and the file inside shows whether the directory
  // was touched on the way.
  std::filesystem::create_directory("ZELK.APP");
  { std::ofstream("ZELK.APP/inside", std::ios::binary) << "mine"; }
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, kAnswers);
  RunResult r = tm.run(zelkgen2::main);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(file_bytes("ZELK.APP/inside"), "mine");
  expect_word_of_failure(tm.process().messages_after_exit, "Is a directory");
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      std::size_t at = static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2;
      ASSERT_EQ(headless::cell_at(tm.machine.vga, col, row), (machine::Cell{APP4.bytes[at], APP4.bytes[at + 1]}))
          << "credits not shown at " << col << "," << row << "\n"
          << headless::dump_screen(tm.machine.vga);
    }
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

// A generator run that types kAnswers, as it ended: its exit status and what
// it said after exit. With `unprivileged`, root first gives up its rights,
// in a child process, as user and group 65534 (another user runs as itself).
struct Report {
  // Stays -1 when the run could not be made or gave no status; the tests expect 1, so such a
  // report fails them.
  int status = -1;
  std::string messages;
};

Report run_typing_the_answers(bool unprivileged) {
  auto run = [] {
    TestMachine tm;
    press_through_both_pauses(tm);
    type_answers(tm, kAnswers);
    RunResult r = tm.run(zelkgen2::main);
    Report report{r.exit_status.value_or(-1), ""};
    for (const std::string& m : tm.process().messages_after_exit) report.messages += m;
    return report;
  };
  if (!unprivileged || getuid() != 0) return run();
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    Report r = run();
    // The status stands on a line of its own before the messages. They hold newlines themselves,
    // so the reader splits at the first one only.
    std::string bytes = std::to_string(r.status) + "\n" + r.messages;
    ssize_t written = write(pipe_ends[1], bytes.data(), bytes.size());
    _exit(written == static_cast<ssize_t>(bytes.size()) ? 0 : 3);
  }
  // Otherwise the parent would itself hold the write end open, and read would never report the
  // end.
  close(pipe_ends[1]);
  std::string bytes;
  char buffer[512];
  // Read to the end before waitpid: a child with more to say than the pipe holds would block while
  // its parent waited for it.
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  // A failed fork is ruled out first, since waitpid with -1 would wait for any child.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::size_t nl = bytes.find('\n');
  return {std::stoi(bytes.substr(0, nl)), bytes.substr(nl + 1)};
}

TEST_F(CannotWrite, ADirectoryWithoutWritePermissionForAnUnprivilegedUser) {
  // Root may write anywhere: the run is made by a user that is not root.
  ASSERT_EQ(chmod(dir().c_str(), getuid() == 0 ? 0755 : 0555), 0);
  // Root's run goes on as user 65534, whom 0755 bars from writing in root's directory; for another
  // user 0555 takes away the owner's own right.
  Report r = run_typing_the_answers(true);
  ASSERT_EQ(r.status, 1);
  expect_word_of_failure({r.messages}, "Access denied");
  EXPECT_FALSE(std::filesystem::exists("ZELK.APP"));
}

// A read-only ZELK.APP is not replaced, as DOS's fopen refused it, even in a
// directory where it could be renamed over; for root too, by its mode bits.
class ReadOnly : public gen_testing::InTemporaryDirectory, public ::testing::WithParamInterface<bool> {};

TEST_P(ReadOnly, FileIsLeftAloneAndTheAnswersAreToldWithAccessDenied) {
  bool unprivileged = GetParam();
  // Everyone may write in the directory, so only the file's own mode can be the ground for the
  // refusal.
  ASSERT_EQ(chmod(dir().c_str(), 0777), 0);
  { std::ofstream("ZELK.APP", std::ios::binary) << "kept as it was"; }
  ASSERT_EQ(chmod("ZELK.APP", 0444), 0);
  Report r = run_typing_the_answers(unprivileged);
  ASSERT_EQ(r.status, 1);
  expect_word_of_failure({r.messages}, "Access denied");
  EXPECT_EQ(file_bytes("ZELK.APP"), "kept as it was");
  struct stat st {};
  ASSERT_EQ(stat("ZELK.APP", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 1);
}

// The two cases differ only when the tests run as root; for another user both run in this process
// with the same rights.
INSTANTIATE_TEST_SUITE_P(AsThisUserAndAsAnother, ReadOnly, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Unprivileged" : "ThisUser";
                         });

}  // namespace
