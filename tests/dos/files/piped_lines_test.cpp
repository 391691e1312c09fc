// Piped line input as a display gathers it, on a pipe of the test's own,
// and bytes as reads deliver them: whole lines out, each kept to
// kMaxPipedLine bytes so that a stream without line ends costs no memory.
#include "platform/dos/files/piped_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using platform::dos::kEndlessLine;
using platform::dos::kMaxPipedLine;
using platform::dos::PipedLines;

TEST(PipedLines, WholeLinesAsTheyArriveThenALastOneWithoutItsEndThenTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::dos::PipedLines lines(fds[0]);
  EXPECT_EQ(lines.fd(), fds[0]);
  EXPECT_FALSE(lines.ready());

  ASSERT_EQ(write(fds[1], "one\ntw", 6), 6);
  lines.read();
  ASSERT_TRUE(lines.ready());
  EXPECT_EQ(lines.take(), "one");
  EXPECT_FALSE(lines.ready()) << "half a line waits for its end";

  ASSERT_EQ(write(fds[1], "o\n\nlast", 7), 7);
  close(fds[1]);
  std::vector<std::string> got;
  while (true) {
    while (!lines.ready()) lines.read();
    std::optional<std::string> line = lines.take();
    if (!line) break;
    got.push_back(*line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"two", "", "last"}));
  EXPECT_TRUE(lines.ready());
  EXPECT_EQ(lines.take(), std::nullopt) << "the end stays the end";
  close(fds[0]);
}

// Adds the reads in order, taking the lines whenever they are ready, then
// ends the pipe and takes the rest.
std::vector<std::string> lines_of(const std::vector<std::string>& reads) {
  PipedLines p(-1);
  std::vector<std::string> out;
  auto drain = [&] {
    while (p.ready()) {
      std::optional<std::string> line = p.take();
      if (!line) return;
      out.push_back(*line);
    }
  };
  for (const std::string& r : reads) {
    p.add(r.data(), r.size());
    drain();
  }
  p.end();
  drain();
  return out;
}

TEST(PipedLines, WholeLinesWhateverTheReads) {
  struct {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> lines;
  } cases[] = {
      {"two_in_one_read", {"first\nsecond\n"}, {"first", "second"}},
      {"one_across_reads", {"fir", "st", "\nsec", "ond\n"}, {"first", "second"}},
      {"last_without_end", {"first\nlast"}, {"first", "last"}},
      {"empty_lines", {"\n\na\n"}, {"", "", "a"}},
      {"carriage_returns_kept", {"a\r\n"}, {"a\r"}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.reads), c.lines) << c.name;
}

// A line longer than the bound keeps its first kMaxPipedLine bytes; the rest
// up to its line end is dropped, and the next line is whole.
TEST(PipedLines, ALongLineIsCutAndTheNextKept) {
  std::string long_line(3 * kMaxPipedLine + 5, 'x');
  long_line[kMaxPipedLine - 1] = 'E';  // the last byte kept
  std::vector<std::string> got = lines_of({long_line.substr(0, 5000), long_line.substr(5000) + "\nnext\n"});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), kMaxPipedLine);
  EXPECT_EQ(got[0].back(), 'E');
  EXPECT_EQ(got[1], "next");
}

// What /dev/zero gives: megabytes with no line end. The lines before it are
// answers; the endless one is not, and the pipe counts as ended once it has
// run past kEndlessLine bytes, whatever the reads. Just short of the bound a
// line is still a line.
TEST(PipedLines, ALineWithoutEndPastTheBoundEndsThePipe) {
  for (std::size_t read_size : {std::size_t{1}, std::size_t{4093}, std::size_t{64 * 1024}}) {
    PipedLines p(-1);
    p.add("first\n", 6);
    const std::string zeros(read_size, '\0');
    std::size_t added = 0;
    while (!p.ready() || added <= kEndlessLine) {
      ASSERT_LE(added, kEndlessLine + read_size) << "the pipe never ended, reads of " << read_size;
      if (p.ready()) {
        ASSERT_EQ(p.take(), "first");
        continue;
      }
      p.add(zeros.data(), zeros.size());
      added += zeros.size();
    }
    EXPECT_GT(added, kEndlessLine);
    EXPECT_EQ(p.take(), std::nullopt) << "reads of " << read_size;
    p.add("more\n", 5);
    EXPECT_EQ(p.take(), std::nullopt) << "nothing after the end";
  }
  std::vector<std::string> got = lines_of({std::string(kEndlessLine, 'x') + "\nnext"});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(kMaxPipedLine, 'x'));
  EXPECT_EQ(got[1], "next");
}

}  // namespace
