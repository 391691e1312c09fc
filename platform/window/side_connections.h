// The connections SDL opens beside the X connection when it starts: the
// D-Bus session and system buses, and an input method's own bus (IBus's, or
// the session bus that fcitx and IBus's portal speak on). An input method's
// messages (text committed from its candidate window, a preedit's changes)
// come there, with nothing on the X connection to wake a wait; SDL reads
// them each time its events are pumped.
//
// A wait watches them beside the X connection and pumps SDL when one is
// readable. SDL does not read all of them (a bus no input method uses), and a
// connection it closes may have its number taken by another file: one still
// readable after a pump that read nothing from it is left out from then on,
// so that it cannot keep every wait awake.
#pragma once

#include <poll.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace platform::window {

// The process's open sockets, in the order of their numbers.
std::vector<int> open_sockets();

class SideConnections {
 public:
  // The sockets open now that were not in `before`, but for the X
  // connection and any other to the same X server (SDL keeps a second one
  // for its own requests, which nothing reads).
  static SideConnections opened_since(const std::vector<int>& before, int x_connection);

  SideConnections() = default;
  explicit SideConnections(std::vector<int> fds) : fds_(std::move(fds)) {}

  // Appends a pollfd for each connection watched.
  void add_to(std::vector<pollfd>& fds) const;
  // Given what the poll returned for the entries add_to appended (from
  // `first` on): whether any is readable, noting how much each of those
  // has waiting.
  bool ready(const std::vector<pollfd>& polled, std::size_t first);
  // After the pump that followed ready(): the connections that were
  // readable and still are, with no fewer bytes waiting, are left out.
  void after_pump();

  const std::vector<int>& watched() const { return fds_; }

 private:
  struct Ready {
    int fd;
    int waiting;  // bytes, or -1 for a connection closed or not open
  };

  std::vector<int> fds_;
  std::vector<Ready> ready_;
};

}  // namespace platform::window
