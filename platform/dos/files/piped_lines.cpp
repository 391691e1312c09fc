/*
 * Cuts the bytes of a descriptor into lines, carrying an unfinished line from one read to the
 * next. Whole lines queue up in arrival order and are taken first; an unfinished one is handed out
 * last, once the input has ended.
 */
#include "platform/dos/files/piped_lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::dos {

std::optional<std::string> PipedLines::take() {
  std::size_t nl = lines_.find('\n');
  if (nl != std::string::npos) {
    std::string line = lines_.substr(0, nl);
    lines_.erase(0, nl + 1);
    return line;
  }
  if (partial_.empty()) return std::nullopt;
  discarding_ = false;
  line_bytes_ = 0;
  return std::exchange(partial_, std::string{});
}

void PipedLines::read() {
  char buf[4096];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    // EINTR and EAGAIN change nothing, so the caller can simply wait again.
    add(buf, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    end();
  }
}

void PipedLines::add(const char* data, std::size_t size) {
  const char* end = data + size;
  while (data != end && !ended_) {
    const char* nl = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    const char* stop = nl != nullptr ? nl : end;
    std::size_t length = static_cast<std::size_t>(stop - data);
    line_bytes_ += length;
    if (line_bytes_ > bounds_.endless) {
      // Emptied so that take() gives nullopt after the whole lines before it.
      partial_.clear();
      ended_ = true;
      return;
    }
    if (!discarding_) {
      // With 4000 of 4096 bytes held, a 200-byte piece adds 96 and starts discarding.
      std::size_t kept = std::min(bounds_.kept - partial_.size(), length);
      partial_.append(data, kept);
      discarding_ = kept < length;
    }
    if (nl == nullptr) return;
    lines_ += partial_;
    lines_ += '\n';
    partial_.clear();
    discarding_ = false;
    line_bytes_ = 0;
    data = nl + 1;
  }
}

}  // namespace platform::dos
