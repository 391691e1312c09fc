// Lines of a piped standard input, gathered while a display waits: the
// display polls `fd()` among its own descriptors and calls `read()` when it
// is readable, then takes whole lines. Any display with piped line input
// (the terminal, the window) reads them this one way.
#pragma once

#include <optional>
#include <string>

namespace platform {

class PipedLines {
 public:
  explicit PipedLines(int fd) : fd_(fd) {}

  int fd() const { return fd_; }
  // True when a whole line, or the end of the pipe, is there to take.
  bool ready() const { return ended_ || buffer_.find('\n') != std::string::npos; }
  // The next line without its line end; a last line without one is a line
  // too; nullopt once the pipe has ended. Only when ready().
  std::optional<std::string> take();
  // Reads what the pipe has now (once poll says it is readable).
  void read();

 private:
  int fd_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace platform
