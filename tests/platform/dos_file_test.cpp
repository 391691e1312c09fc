// The programs' file service: text-mode writing, files left open at exit,
// the modes it refuses.
#include "platform/files/dos_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/console.h"
#include "platform/headless/headless_host.h"
#include "tests/platform/run_body.h"

using namespace platform;
using testing_support::run_body;

namespace {

class DosFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    // mkdtemp writes the name it chose over the X's, so it needs a string it can change, and dir_
    // is set only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "dos-file-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is put back before the directory
    // is removed; later tests would otherwise start in one that is gone.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  static std::string bytes_of(const char* name) {
    // Binary mode keeps each CR LF as it is on disk. A missing file also reads as "", so tests
    // that care ask for its existence separately.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path previous_, dir_;
};

TEST_F(DosFile, LineFeedsBecomeCrLfAndAFileLeftOpenIsWrittenAtExit) {
  TestMachine tm;
  RunResult r = tm.run([]() -> int {
    dos::FILE* f = dos::fopen("OUT.TXT", "w");
    // Each line feed gains a CR, even the second of two in a row, while the lone CR after b stays
    // single.
    dos::fprintf(f, "a\nb\r%d\n\n", 42);
    dos::exit(3);
  });
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(bytes_of("OUT.TXT"), "a\r\nb\r42\r\n\r\n");
  EXPECT_TRUE(tm.machine.open_files.empty());
}

TEST_F(DosFile, NothingReachesTheDiskBeforeTheClose) {
  TestMachine tm;
  // The starting values are ones the checks refuse, so a body that never ran cannot pass.
  bool existed_before_close = true;
  int closed = -2, closed_again = -2;
  run_body(tm, [&] {
    dos::FILE* f = dos::fopen("OUT.TXT", "w+");
    dos::fprintf(f, "x\n");
    existed_before_close = std::filesystem::exists("OUT.TXT");
    closed = dos::fclose(f);
    closed_again = dos::fclose(f);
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
    for (const char* mode : {"r", "a", "wb", "r+", ""}) opened += dos::fopen("OUT.TXT", mode) != nullptr;
  });
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT"));
}

}  // namespace
