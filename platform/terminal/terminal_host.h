// The real terminal as the machine's display and keyboard: frames from the
// renderer, keys from the input decoder, waits in poll() so that a program
// spinning on kbhit costs next to nothing, and the signals that end, stop,
// resume or resize the program.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {

// Thrown from a wait when the program must end: Ctrl-C typed, a signal
// received whose default action ends the process, or the terminal gone (as
// SIGHUP).
struct TerminalSignal {
  int sig;
};

// One blink phase: 16 frames of the VGA, so a blink cycle is about 2 Hz.
inline constexpr std::uint64_t kBlinkPhaseMicros = 16 * kFrameMicros;

class TerminalHost : public Host {
 public:
  // Keys come from `tty_fd` (a terminal, in raw mode while the host runs),
  // frames go to `out_fd`; `piped_in_fd`, when set, feeds line input.
  TerminalHost(int tty_fd, int out_fd, std::optional<int> piped_in_fd, ColourDepth depth, std::string name);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes the terminal: raw mode, the shell's lines moved up out of the way.
  void start();
  // Shows the last screen and gives the terminal back as it was. Safe to
  // call more than once.
  void finish(const VgaText& screen);

  std::uint64_t now_us() override;
  WallClock wall_clock() override;
  void idle(const VgaText& screen, Keyboard& keyboard) override;
  void wait_for_key(const VgaText& screen, Keyboard& keyboard) override;
  void sleep(const VgaText& screen, Keyboard& keyboard, std::uint32_t ms) override;
  void bell() override;
  bool line_input_is_piped() const override { return piped_in_fd_.has_value(); }
  std::optional<std::string> read_piped_line(const VgaText& screen, Keyboard& keyboard) override;

  // How many frames have gone to the terminal.
  std::uint64_t frames_sent() const { return frames_sent_; }

 private:
  // Waits until `until_us` (or for ever), returning early when a key is in
  // the queue if `for_key`, or when `extra_fd` is readable. Sends frames as
  // they fall due and answers signals meanwhile.
  void pump(const VgaText& screen, Keyboard& keyboard, std::optional<std::uint64_t> until_us, bool for_key,
            int extra_fd = -1);
  void present(const VgaText& screen, bool paced);
  void handle_signals();
  void read_keys(Keyboard& keyboard);
  void push_keys(Keyboard& keyboard);
  void suspend();
  void enter_raw();
  void leave_raw();
  void query_size();
  void write_all(const std::string& bytes);

  int tty_fd_;
  int out_fd_;
  std::optional<int> piped_in_fd_;
  std::string name_;
  Renderer renderer_;
  InputDecoder decoder_;
  std::optional<SignalPipe> signals_;
  termios saved_{};
  bool raw_ = false;
  bool started_ = false;

  int columns_ = kColumns, rows_ = kRows;
  bool redraw_all_ = false;       // clear and repaint at the next frame
  bool notice_shown_ = false;     // the terminal is too small and says so
  std::optional<VgaText> shown_;  // the machine's screen as of the last frame
  bool shown_blink_on_ = true;
  std::uint64_t last_frame_us_ = 0;
  bool any_frame_ = false;
  std::uint64_t frames_sent_ = 0;
  int bells_ = 0;
  std::string out_;
  std::vector<Key> keys_;

  std::string piped_buffer_;
  bool piped_ended_ = false;
};

}  // namespace platform::terminal
