// The real terminal as the machine's display and keyboard: the terminal
// itself (platform/terminal/terminal.h), its input side (terminal_input.h),
// frames from the renderer paced by the display's frame pacer, all joined in
// one wait in poll(), so that a program spinning on kbhit costs next to
// nothing while keys, signals and frames are still served.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/display.h"
#include "platform/terminal/display_choice.h"
#include "platform/terminal/picture_painter.h"
#include "platform/terminal/screen_painter.h"
#include "platform/terminal/sixel_graphics.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_probe.h"

namespace platform::terminal {

// How long the last frame and the restore sequence may each wait, when the
// program ends, for a terminal that takes nothing more (it has stopped
// reading): the program is over within a second however the terminal is.
inline constexpr std::uint64_t kLastWordsPatienceMicros = 300'000;

class TerminalHost : public display::Display {
 public:
  // Keys come from `tty_fd` (a terminal, in raw mode while the host runs),
  // frames go to `out_fd`.
  TerminalHost(int tty_fd, int out_fd, ColourDepth depth, std::string name);
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Whether the VGA picture may be shown where the terminal can show it
  // (not with --text, nor through tmux or screen); before start. Off until
  // told.
  void allow_pictures(bool allowed) { pictures_allowed_ = allowed; }
  // Whether a terminal smaller than the screen may be asked to grow (not
  // through tmux or screen, whose panes are theirs); before start. Off until
  // told.
  void allow_growing(bool allowed) { growing_allowed_ = allowed; }

  // Takes the terminal: raw mode, the shell's lines moved up out of the way,
  // and asks it what it can do (at most kProbeMicros).
  void start();
  // What the terminal said of itself at start.
  const TerminalAbilities& abilities() const { return abilities_; }
  // How the screen is shown now.
  enum class Showing { cells, kitty_picture, sixel_picture };
  Showing showing() const;
  // The character set the terminal shows and types in (UTF-8 until told).
  void set_charset(const TerminalCharset& charset);
  // Shows the last screen (when a machine was made on it) and gives the terminal back as it was. Safe to
  // call more than once.
  void finish();

  std::uint64_t now_us() override;
  machine::WallClock local_time() override;

  // A signal that ends the process and came after the program's last wait
  // (0 if none): the process ends by it all the same.
  int pending_ending_signal();

  // How many frames have gone to the terminal.
  std::uint64_t frames_sent() const { return pacer().frames_sent(); }

 private:
  // The one wait's primitives (platform/display/display.h): the wait blocks
  // in ppoll on the terminal, the signals and the watched descriptor, and
  // wakes for what falls due: an Esc's timeout, a frame held back by the
  // pace, a blink. A frame that the terminal does not take at once is
  // written as it takes it, keys and signals served meanwhile.
  void present(bool paced) override { send_frame(paced, &keyboard()); }
  std::optional<std::uint64_t> next_wake(std::uint64_t now_us) override;
  bool block(const machine::Wait& wait, std::optional<std::uint64_t> until_us) override;
  bool take_input() override;
  // While work streams changes (TYPE), a frame goes out once the terminal
  // has taken the last.
  void work_turn() override;

  // Sends what changed since the last frame, when the pacer lets a frame go.
  // While the terminal does not take it, keys go to `keyboard` and signals
  // are answered; with no keyboard (the last frame), it gives up once the
  // terminal has taken nothing for kLastWordsPatienceMicros.
  void send_frame(bool paced, machine::Keyboard* keyboard);
  // Writes all of `bytes`; false when the terminal is gone, or the break key
  // or a stop came first (the frame given up where the terminal is between
  // two strings, the break left for the caller). A signal that ends the
  // program ends it from here, there too.
  bool send(std::string_view bytes, machine::Keyboard& keyboard);
  // Acts on the signals if `signalled`, reads what was typed into the
  // keyboard if `typed`.
  void read_input(bool signalled, bool typed);
  // Asks the terminal what it can do and waits, at most kProbeMicros, for
  // its answers; keys typed meanwhile wait for the program.
  void probe();
  // Asks a terminal smaller than 80x25 to grow to it, and waits a little
  // (kGrowMicros) for its new size.
  void grow();
  // The lines of the notice shown while the terminal is too small.
  std::vector<std::string> notice_lines() const;
  // Acts on an answer of the terminal that came after the probe.
  void take_report(const TerminalReport& report);
  // The answers read so far acted on, and the painter chosen again if any came.
  void act_on_reports();
  // The picture or the cells, for the terminal's size as it is now.
  void choose_painter();
  // What is known of the terminal's size now; the text area and a cell in
  // pixels, as well as they are known.
  TerminalSize size() const;
  PixelSize text_area() const;
  PixelSize cell_size() const;

  std::string name_;
  Terminal terminal_;
  TerminalInput input_;
  CellPainter cells_;
  std::unique_ptr<PicturePainter> picture_;  // when the terminal shows pictures
  SixelGraphics* sixel_ = nullptr;           // picture_'s protocol, when it is sixel
  ScreenPainter* painter_ = &cells_;
  bool picture_shown_ = false;  // the picture is on the terminal, to be taken off for the cells
  bool pictures_allowed_ = false;
  bool growing_allowed_ = false;
  bool pictures_failed_ = false;  // the terminal answered an error about our image
  TerminalAbilities abilities_;
  PixelSize reported_area_;   // CSI 14 t's answer, until a resize
  PixelSize reported_cell_;   // CSI 16 t's answer
  PixelSize reported_limit_;  // XTSMGRAPHICS's answer: the largest image the terminal takes
  bool started_ = false;
  std::string out_;
};

}  // namespace platform::terminal
