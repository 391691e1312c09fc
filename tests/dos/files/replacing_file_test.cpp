// A file's new content put in place whole, as it comes in pieces: the old
// file until the commit, the whole new one after it, the old one on any
// failure, and no temporary name left either way.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/dos/files/replace_file.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::ReplacingFile;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReplacingFileTest : public platform::testing_support::InTemporaryDirectory {
 protected:
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir())) out.insert(e.path().filename().string());
    return out;
  }
};

// Bytes that tell where each piece ended up: 1 MiB in pieces of 4001.
std::string piece(int i) { return std::string(4001, static_cast<char>('a' + i % 26)); }
constexpr int kPieces = 262;

TEST_F(ReplacingFileTest, PiecesStayUnseenUntilTheCommitThenReplaceTheOldFileWhole) {
  write_file("menu.png", "old");
  std::string whole;
  {
    ReplacingFile file("menu.png");
    for (int i = 0; i < kPieces; ++i) {
      ASSERT_TRUE(file.write(piece(i)));
      whole += piece(i);
    }
    EXPECT_EQ(bytes_of("menu.png"), "old") << "nothing shows before the commit";
    EXPECT_EQ(names(), std::set<std::string>{"menu.png"}) << "the new file has no name yet";
    EXPECT_EQ(file.commit(), 0);
  }
  EXPECT_EQ(bytes_of("menu.png"), whole);
  EXPECT_EQ(names(), std::set<std::string>{"menu.png"});
}

TEST_F(ReplacingFileTest, AFileNotCommittedIsAbandonedAndTheOldOneStays) {
  write_file("pulse.gif", "old");
  {
    ReplacingFile file("pulse.gif");
    for (int i = 0; i < kPieces; ++i) file.write(piece(i));
  }
  EXPECT_EQ(bytes_of("pulse.gif"), "old");
  EXPECT_EQ(names(), std::set<std::string>{"pulse.gif"});
}

// Runs `body` in a child process with a file-size limit of `limit` bytes,
// SIGXFSZ ignored as the binaries ignore it; its exit status, or 128 plus
// the signal that ended it.
template <typename F>
int with_file_size_limit(rlim_t limit, F body) {
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ReplacingFileTest, AFileSizeLimitIsAFailureThatLeavesTheOldFile) {
  write_file("menu.png", "old");
  for (rlim_t limit : {rlim_t{0}, rlim_t{1000}, rlim_t{100'000}}) {
    int status = with_file_size_limit(limit, [] {
      ReplacingFile file("menu.png");
      for (int i = 0; i < kPieces; ++i) file.write(piece(i));
      return file.commit() == EFBIG ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the limit of " << limit << " bytes, told as EFBIG";
    EXPECT_EQ(bytes_of("menu.png"), "old");
    EXPECT_EQ(names(), std::set<std::string>{"menu.png"});
  }
}

TEST_F(ReplacingFileTest, ALinkToADeviceGivesAFileMadeAsANewOneIs) {
  fs::create_symlink("/dev/null", dir() / "ZELK.APP");
  mode_t before = umask(022);
  int error = platform::dos::replace_file("ZELK.APP", "answers");
  umask(before);
  ASSERT_EQ(error, 0);
  struct stat st {};
  ASSERT_EQ(lstat("ZELK.APP", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "not the device's 0666";
  EXPECT_EQ(bytes_of("ZELK.APP"), "answers");
}

TEST(ReplacingFileReasons, AFolderThatTakesNoNewFileSaysSoRatherThanThatItIsMissing) {
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc";
  int error = platform::dos::replace_file("/proc/ZELK.APP", "answers");
  EXPECT_EQ(error, EOPNOTSUPP) << std::strerror(error) << ": the folder is there, but holds no new file";
}

}  // namespace
