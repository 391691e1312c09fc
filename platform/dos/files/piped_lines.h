// Lines of a piped standard input (a pipe or a file in place of the keys),
// gathered while the machine waits: line input waits on the display until
// `fd()` is readable, calls `read()`, and takes whole lines. Every display
// with piped line input (the terminal, the window) reads them this one way.
//
// A line is kept up to kMaxPipedLine bytes and the rest of it, up to its line
// end, is dropped, so that a stream without line ends (`< /dev/zero`) costs
// the memory of one short line. Line input stores far less than that anyway.
// A line that runs on past kEndlessLine bytes is endless input, not an
// answer: the pipe counts as ended before it and is read no more, so such a
// stream costs no time either.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform::dos {

inline constexpr std::size_t kMaxPipedLine = 4096;
// No answer comes near it (a field takes 24 characters), and reading it
// costs about a millisecond.
inline constexpr std::size_t kEndlessLine = 1024 * 1024;

// The bounds in bytes: a line kept up to `kept`, one longer than `endless`
// the end of the input (smaller ones for the fuzzer, which reaches them).
struct PipedLineBounds {
  std::size_t kept = kMaxPipedLine;
  std::size_t endless = kEndlessLine;
};

class PipedLines {
 public:
  explicit PipedLines(int fd, PipedLineBounds bounds = {}) : fd_(fd), bounds_(bounds) {}

  int fd() const { return fd_; }
  // True when a whole line, or the end of the pipe, is there to take.
  bool ready() const { return ended_ || !lines_.empty(); }
  // The next line without its line end; a last line without one is a line
  // too; nullopt once the pipe has ended. Only when ready().
  std::optional<std::string> take();
  // Reads what the pipe has now (once poll says it is readable). Called
  // only while !ready(), so no more than one read's lines wait here.
  void read();

  // What read() does with the bytes it read, and with the pipe's end.
  void add(const char* data, std::size_t size);
  void end() { ended_ = true; }

 private:
  int fd_;
  PipedLineBounds bounds_;
  std::string lines_;           // whole lines, each with its line end
  std::string partial_;         // the line being read, at most kMaxPipedLine bytes
  bool discarding_ = false;     // past kMaxPipedLine: dropping up to the line end
  std::size_t line_bytes_ = 0;  // of the line being read, dropped ones included
  bool ended_ = false;
};

}  // namespace platform::dos
