// ZELK.APP: its exact bytes, how it replaces what was there, and what the
// user is told when it cannot be written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/screen_dump.h"
#include "screens/app4.h"
#include "tests/gen/generator_run.h"

using namespace platform;
using gen_testing::file_bytes;
using gen_testing::press_through_both_pauses;
using gen_testing::type_answers;

namespace {

struct FileCase {
  const char* name;
  std::vector<std::string> answers;
  std::string expected;
  int bells;  // characters refused for want of room
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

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
  ASSERT_EQ(bytes.size(), 85u);
  EXPECT_EQ(bytes.substr(19, 12), "Name:  abc\r\n");
}

TEST_F(ApplicationFileLayout, InputEndedBeforeAnyLineLeavesEveryFieldEmpty) {
  TestMachine tm;
  press_through_both_pauses(tm);
  tm.host.type_at(3100, "\x1a");
  RunResult r = tm.run(zelkgen2::main);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(file_bytes("ZELK.APP"), kEmpty);
}

using Replacing = gen_testing::InTemporaryDirectory;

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
  umask(previous);
  struct stat st {};
  ASSERT_EQ(stat("ZELK.APP", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing else is left in the directory: no temporary file.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 1);
}

using CannotWrite = gen_testing::InTemporaryDirectory;

const std::vector<std::string> kAnswers = {"Nyx", "Ada Tillman", "ANSi", "The Rusty Anchor", "555-0199", "email"};

void expect_word_of_failure(const std::vector<std::string>& messages, const std::string& reason) {
  ASSERT_EQ(messages.size(), 1u);
  const std::string& m = messages[0];
  EXPECT_EQ(m.rfind("ZELK.APP could not be written: " + reason, 0), 0u) << m;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= m.size();) {
    std::size_t end = std::min(m.find('\n', start), m.size());
    lines.push_back(m.substr(start, end - start));
    start = end + 1;
  }
  for (const char* line : {"Name:  Nyx", "Real Name: Ada Tillman", "What Can Ya Do: ANSi", "Board: The Rusty Anchor",
                           "#: 555-0199", "Reach: email"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " missing from:\n" << m;
  }
  EXPECT_EQ(m.find('\r'), std::string::npos);
}

TEST_F(CannotWrite, ADirectoryInTheWayIsReportedWithTheAnswersAndTheRunGoesOn) {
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
      ASSERT_EQ(cell_at(tm.machine.vga, col, row), (Cell{APP4.bytes[at], APP4.bytes[at + 1]}))
          << "credits not shown at " << col << "," << row << "\n"
          << dump_screen(tm.machine.vga);
    }
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST_F(CannotWrite, ADirectoryWithoutWritePermissionForAnUnprivilegedUser) {
  // Root may write anywhere: the run is made in a child that has given that up.
  ASSERT_EQ(chmod(dir().c_str(), getuid() == 0 ? 0755 : 0555), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    TestMachine tm;
    press_through_both_pauses(tm);
    type_answers(tm, kAnswers);
    RunResult r = tm.run(zelkgen2::main);
    std::string report = std::to_string(r.exit_status.value_or(-1)) + "\n";
    for (const std::string& m : tm.process().messages_after_exit) report += m;
    ssize_t written = write(pipe_ends[1], report.data(), report.size());
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 3);
  }
  close(pipe_ends[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(report.substr(0, 2), "1\n");
  expect_word_of_failure({report.substr(2)}, "Permission denied");
  EXPECT_FALSE(std::filesystem::exists("ZELK.APP"));
}

}  // namespace
