// The connections a window's wait watches beside the X connection, on
// sockets of the test's own: those found, and those left out once nothing
// reads them, so that none can keep the wait awake.
#include "platform/window/side_connections.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

using platform::window::open_sockets;
using platform::window::SideConnections;

namespace {

void write_bytes(int fd, std::size_t n) {
  std::vector<char> bytes(n, 'x');
  ASSERT_EQ(write(fd, bytes.data(), n), static_cast<ssize_t>(n));
}

void read_bytes(int fd, std::size_t n) {
  std::vector<char> bytes(n);
  ASSERT_EQ(read(fd, bytes.data(), n), static_cast<ssize_t>(n));
}

// One wait on `side`: its poll (which does not block), then the pump, which
// `pump` stands for, when a connection is ready.
template <typename Pump>
void one_wait(SideConnections& side, Pump pump) {
  std::vector<pollfd> fds{{-1, POLLIN, 0}};
  side.add_to(fds);
  ASSERT_GE(poll(fds.data(), fds.size(), 0), 0);
  if (!side.ready(fds, 1)) return;
  pump();
  side.after_pump();
}

bool watched(const SideConnections& side, int fd) {
  return std::count(side.watched().begin(), side.watched().end(), fd) == 1;
}

TEST(SideConnections, AConnectionStaysWatchedWhileThePumpReadsWhatComesAndNoLonger) {
  enum class Peer { writes_10, writes_4096, closes, nothing };
  enum class Pump { reads_all, reads_2048, reads_nothing, closes_it };
  const struct {
    const char* what;
    Peer peer;
    Pump pump;
    bool stays;
  } cases[] = {
      {"a message the pump reads", Peer::writes_10, Pump::reads_all, true},
      {"a message nothing reads", Peer::writes_10, Pump::reads_nothing, false},
      {"a long message read a part at a time", Peer::writes_4096, Pump::reads_2048, true},
      {"the other end closed, and nothing closes this one", Peer::closes, Pump::reads_nothing, false},
      {"closed by its reader, as SDL closes a bus it lost", Peer::writes_10, Pump::closes_it, false},
      {"nothing comes", Peer::nothing, Pump::reads_nothing, true},
  };
  for (const auto& c : cases) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    bool closed[2] = {false, false};
    if (c.peer == Peer::writes_10) write_bytes(pair[1], 10);
    if (c.peer == Peer::writes_4096) write_bytes(pair[1], 4096);
    if (c.peer == Peer::closes) closed[1] = close(pair[1]) == 0;
    SideConnections side{{pair[0]}};
    one_wait(side, [&] {
      if (c.pump == Pump::reads_all) read_bytes(pair[0], 10);
      if (c.pump == Pump::reads_2048) read_bytes(pair[0], 2048);
      if (c.pump == Pump::closes_it) closed[0] = close(pair[0]) == 0;
    });
    EXPECT_EQ(watched(side, pair[0]), c.stays) << c.what;
    for (int i : {0, 1})
      if (!closed[i]) close(pair[i]);
  }
}

TEST(SideConnections, OnlyTheOneNothingReadsIsLeftOut) {
  int read_one[2], unread_one[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, read_one), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, unread_one), 0);
  SideConnections side{{read_one[0], unread_one[0]}};
  write_bytes(read_one[1], 5);
  write_bytes(unread_one[1], 5);
  one_wait(side, [&] { read_bytes(read_one[0], 5); });
  EXPECT_EQ(side.watched(), std::vector<int>{read_one[0]});
  // It stays watched for what comes next.
  write_bytes(read_one[1], 3);
  one_wait(side, [&] { read_bytes(read_one[0], 3); });
  EXPECT_EQ(side.watched(), std::vector<int>{read_one[0]});
  for (int fd : {read_one[0], read_one[1], unread_one[0], unread_one[1]}) close(fd);
}

// The sockets opened since a listing, but for the X connection's and any
// other to its server; files that are not sockets are never watched.
TEST(SideConnections, TheSocketsOpenedSinceButForThoseToTheXServer) {
  std::vector<int> before = open_sockets();
  int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = "zelk-side-connections-test-" + std::to_string(getpid());
  std::copy(name.begin(), name.end(), address.sun_path + 1);  // an abstract name
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(server, 4), 0);
  int x_connection = socket(AF_UNIX, SOCK_STREAM, 0), second_to_x = socket(AF_UNIX, SOCK_STREAM, 0);
  for (int fd : {x_connection, second_to_x}) ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  int bus[2], pipe_ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, bus), 0);
  ASSERT_EQ(pipe(pipe_ends), 0);

  std::vector<int> expected{server, bus[0], bus[1]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SideConnections::opened_since(before, x_connection).watched(), expected);
  for (int fd : {server, x_connection, second_to_x, bus[0], bus[1], pipe_ends[0], pipe_ends[1]}) close(fd);
}

}  // namespace
