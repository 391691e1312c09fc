#include "platform/launch/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::launch {

namespace {

bool input_closed = false;

bool is_closed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void claim_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!is_closed(fd)) continue;
    if (fd == STDIN_FILENO) input_closed = true;
    // The lower ones are open, so the lowest free number is `fd` itself.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

bool standard_input_was_closed() { return input_closed; }

}  // namespace platform::launch
