// Piped line input as a display gathers it, on a pipe of the test's own.
#include "platform/display/piped_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Feeds a pipe in pieces that cut a line in two and checks that only finished lines come out,
// until the closed pipe ends the last one.
TEST(PipedLines, WholeLinesAsTheyArriveThenALastOneWithoutItsEndThenTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::PipedLines lines(fds[0]);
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
  // take() gives no value at the end of input only, which keeps the empty line between "two" and
  // "last" from ending the loop.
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

}  // namespace
