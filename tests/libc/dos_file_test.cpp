// The programs' file service: text-mode writing, files left open at exit,
// the modes it refuses.
#include "platform/libc/dos_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/libc/console.h"
#include "tests/support/run_body.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::libc;
using testing_support::run_body;

namespace {

// Runs small program bodies on a test machine, lets them write OUT.TXT through the libc calls,
// then reads the file back in binary so that each CR and LF shows. All the tests use that one
// relative name and expect no earlier file under it, so each must start in a directory without it.
class DosFile : public platform::testing_support::InTemporaryDirectory {
 protected:
  static std::string bytes_of(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(DosFile, LineFeedsBecomeCrLfAndAFileLeftOpenIsWrittenAtExit) {
  TestMachine tm;
  RunResult r = tm.run([]() -> int {
    libc::FILE* f = libc::fopen("OUT.TXT", "w");
    // Only LF is expanded: the lone CR before 42 stays single, and each of the two closing LFs
    // gains its own CR.
    libc::fprintf(f, "a\nb\r%d\n\n", 42);
    libc::exit(3);
  });
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(bytes_of("OUT.TXT"), "a\r\nb\r42\r\n\r\n");
  EXPECT_TRUE(tm.process().open_files.empty());
}

TEST_F(DosFile, NothingReachesTheDiskBeforeTheClose) {
  TestMachine tm;
  // Starts true, so the check below fails if the body never gets as far as the test for the file.
  bool existed_before_close = true;
  int closed = -2, closed_again = -2;
  run_body(tm, [&] {
    libc::FILE* f = libc::fopen("OUT.TXT", "w+");
    libc::fprintf(f, "x\n");
    existed_before_close = std::filesystem::exists("OUT.TXT");
    closed = libc::fclose(f);
    closed_again = libc::fclose(f);
  });
  EXPECT_FALSE(existed_before_close);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(closed_again, -1);
  EXPECT_EQ(bytes_of("OUT.TXT"), "x\r\n");
}

TEST_F(DosFile, ModesOtherThanWritingTextAreRefused) {
  TestMachine tm;
  int opened = 0;
  run_body(tm, [&] {
    // Adds one for each mode that opens, so a total of 0 means that all five were refused, the
    // empty mode included.
    for (const char* mode : {"r", "a", "wb", "r+", ""}) opened += libc::fopen("OUT.TXT", mode) != nullptr;
  });
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

}  // namespace
