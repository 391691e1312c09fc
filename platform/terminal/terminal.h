// The terminal itself: raw mode and back, its size, writing to it, and
// stopping the program with the terminal given back meanwhile. It knows
// nothing of frames or keys; it says when what it shows can no longer be
// trusted (resized, or used by the shell while the program was stopped).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/machine/vga.h"
#include "platform/terminal/string_tracker.h"

namespace platform::terminal {

// A size in pixels; 0 when not known.
struct PixelSize {
  int width = 0, height = 0;
  bool known() const { return width > 0 && height > 0; }
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

class Terminal {
 public:
  // Modes are set on `tty_fd` (a terminal); output goes to `out_fd`.
  Terminal(int tty_fd, int out_fd) : tty_fd_(tty_fd), out_fd_(out_fd) {}
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal: the modes saved (and restored by a crash), raw mode,
  // the shell's lines moved up out of the way of the screen.
  void take();
  // Gives it back as it was: what closes a string cut off, its size back
  // (grown below) and the restore sequence written unless the terminal takes
  // nothing of it for `patience_us`, the modes restored in any case. Only
  // after take. The shell's prompt comes on the line below `bottom_row`
  // (1-based), the last row of what the program showed.
  void give_back(std::uint64_t patience_us, int bottom_row = machine::kRows);

  // The terminal was asked to grow from `before` to `asked` (columns, rows).
  // While it has the size asked, each way out (the end, a stop, a crash)
  // asks it back to `before`, and one continued after a stop that gave its
  // size back is asked to grow again. A terminal resized by someone else
  // meanwhile keeps that size.
  void grown(std::pair<int, int> before, std::pair<int, int> asked);

  // Stops the process group, the terminal given back meanwhile (its size
  // too), and takes it again when continued.
  void suspend();
  // Continued after a stop this program did not make: raw mode again.
  void resumed();
  // The terminal's size changed.
  void resized();

  // True once since the terminal was resized, suspended or continued: what
  // it shows is no longer what was drawn.
  bool take_lost() {
    bool lost = lost_;
    lost_ = false;
    return lost;
  }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The text area in pixels as the system tells it (many terminals leave
  // it 0: unknown).
  PixelSize pixels() const { return pixels_; }
  // Whether the screen can be shown: in 80x25 cells, or, while the terminal
  // shows the picture, in its 720x400 pixels, as the display says.
  bool fits() const { return picture_fits_ || (columns_ >= machine::kColumns && rows_ >= machine::kRows); }
  void set_picture_fits(bool fits) { picture_fits_ = fits; }

  // Output never blocks, so that a terminal that stops reading (a stalled
  // connection, a pty nobody reads) cannot keep signals and keys from being
  // served: it goes through a file description of our own in non-blocking
  // mode, the shell's left as it was.
  //
  // Writes what the terminal takes of `bytes` now: how many bytes, or -1
  // once the terminal is gone.
  ssize_t write_now(std::string_view bytes);
  // Writes all of `bytes`, waiting for a slow terminal as long as it takes
  // some, giving up (false) once it has taken nothing for `patience_us`.
  bool write_patiently(std::string_view bytes, std::uint64_t patience_us);

  // Whether the bytes the terminal took end inside a graphics command's
  // chunk (a few kilobytes), which would take in whatever comes next.
  bool inside_chunk() const { return strings_.inside_chunk(); }
  // What closes what the output was cut off in (string_tracker.h): to go
  // before anything else is written. Empty when nothing is open.
  std::string closer() const { return strings_.closer(); }

  // True while bytes written earlier wait for the terminal to take them (as
  // far as the system tells: never for output that is not a terminal).
  bool output_waiting() const;

  int tty_fd() const { return tty_fd_; }
  // The end to poll for room to write.
  int out_fd() const { return write_fd_ >= 0 ? write_fd_ : out_fd_; }

 private:
  void enter_raw();
  void leave_raw();
  void query_size();
  // Appends the request that gives a grown terminal its size back, when it
  // still has the size asked (as the system tells it now); true if it did.
  bool append_size_back(std::string& out);

  void open_non_blocking_output();
  void close_non_blocking_output();

  StringTracker strings_;  // what the bytes taken leave open
  int tty_fd_;
  int out_fd_;
  int write_fd_ = -1;      // our own description of the output, non-blocking
  int shared_flags_ = -1;  // the output's flags, when ours could not be opened
                           // and the shared one was made non-blocking
  termios saved_{};
  bool raw_ = false;
  bool lost_ = false;
  int columns_ = machine::kColumns, rows_ = machine::kRows;
  PixelSize pixels_;
  bool picture_fits_ = false;
  std::optional<std::pair<int, int>> size_before_growing_, size_asked_;
};

}  // namespace platform::terminal
