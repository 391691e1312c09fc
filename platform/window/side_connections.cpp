/*
 * Finds the sockets opened between two looks at /proc/self/fd and watches them in a caller's poll.
 * Each round runs in order: add_to, the caller's poll, ready, a pump that may read from the
 * sockets, after_pump. ready_ carries the byte counts from before the pump to after_pump, which
 * compares them with fresh ones and stops watching sockets the pump left unread.
 */
#include "platform/window/side_connections.h"

#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace platform::window {

namespace {

// Bytes waiting to be read on `fd`, or -1 where it is not open.
int waiting_bytes(int fd) {
  int n = 0;
  return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Whether two sockets are connected to the same address (one server's).
bool same_peer(int a, int b) {
  sockaddr_storage pa{}, pb{};
  socklen_t la = sizeof pa, lb = sizeof pb;
  // An unconnected socket has no peer address, so it matches nothing and stays among the watched.
  if (getpeername(a, reinterpret_cast<sockaddr*>(&pa), &la) != 0 ||
      getpeername(b, reinterpret_cast<sockaddr*>(&pb), &lb) != 0)
    return false;
  return la == lb && std::memcmp(&pa, &pb, la) == 0;
}

}  // namespace

std::vector<int> open_sockets() {
  std::vector<int> sockets;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return sockets;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    // Skips the . and .. entries, which are no numbers, and the descriptor of this listing itself,
    // which closedir ends.
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    struct stat st {};
    if (fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode)) sockets.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  // set_difference in opened_since needs both of its lists sorted.
  std::sort(sockets.begin(), sockets.end());
  return sockets;
}

SideConnections SideConnections::opened_since(const std::vector<int>& before, int x_connection) {
  std::vector<int> now = open_sockets(), added;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
  added.erase(std::remove_if(added.begin(), added.end(),
                             [x_connection](int fd) { return fd == x_connection || same_peer(fd, x_connection); }),
              added.end());
  return SideConnections{std::move(added)};
}

void SideConnections::add_to(std::vector<pollfd>& fds) const {
  for (int fd : fds_) fds.push_back({fd, POLLIN, 0});
}

bool SideConnections::ready(const std::vector<pollfd>& polled, std::size_t first) {
  ready_.clear();
  for (std::size_t i = first; i < polled.size() && i < first + fds_.size(); ++i) {
    if (polled[i].revents == 0) continue;
    ready_.push_back({polled[i].fd, (polled[i].revents & POLLNVAL) != 0 ? -1 : waiting_bytes(polled[i].fd)});
  }
  return !ready_.empty();
}

void SideConnections::after_pump() {
  for (const Ready& r : ready_) {
    pollfd again{r.fd, POLLIN, 0};
    if (poll(&again, 1, 0) <= 0 || again.revents == 0) continue;  // read, or ready no more
    int waiting = (again.revents & POLLNVAL) != 0 ? -1 : waiting_bytes(r.fd);
    // From 100 bytes down to 40 the socket stays; still at 100, or not open (-1), it is dropped.
    if (r.waiting >= 0 && waiting >= 0 && waiting < r.waiting) continue;  // read in part
    fds_.erase(std::remove(fds_.begin(), fds_.end(), r.fd), fds_.end());
  }
  // The counts serve one pump only; a second call finds nothing to judge.
  ready_.clear();
}

}  // namespace platform::window
