/*
 * Gathers a descriptor's bytes in buffer_ and cuts lines off its front.
 */
#include "platform/display/piped_lines.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

std::optional<std::string> PipedLines::take() {
  std::size_t nl = buffer_.find('\n');
  if (nl != std::string::npos) {
    std::string line = buffer_.substr(0, nl);
    buffer_.erase(0, nl + 1);
    return line;
  }
  if (buffer_.empty()) return std::nullopt;
  // The unended last line; before ready() this would hand out half a line.
  return std::exchange(buffer_, std::string{});
}

void PipedLines::read() {
  char buf[4096];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    buffer_.append(buf, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;
  }
}

}  // namespace platform
