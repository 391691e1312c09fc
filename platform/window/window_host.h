// A window on the desktop as the machine's display and keyboard: the VGA
// picture scaled into an SDL2 window, frames at the VGA's 70 Hz pace only
// when the picture changed, waits that sleep in SDL's event wait, keys as a
// PC keyboard gives them, the bell as the speaker's beep (or a flash).
//
// The picture is scaled here into the window's own surface, and only the
// rows that changed go to the desktop: the viewer's clock costs a strip of
// 16 lines a second, not a whole window through a renderer.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/picture/picture.h"
#include "platform/picture/shown_picture.h"
#include "platform/window/picture_fit.h"
#include "platform/window/side_connections.h"
#include "platform/window/window_keyboard.h"
#include "platform/window/window_module.h"
#include "platform/window/x_image_put.h"

namespace platform::window {

// SDL could not make the window; what it said.
struct WindowError {
  std::string message;
};

class WindowHost : public display::Display {
 public:
  // Shows the window (black until the first frame). Throws WindowError.
  explicit WindowHost(const WindowOptions& options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  std::uint64_t now_us() override;
  machine::WallClock local_time() override;
  void program_ended() override;

 private:
  // The one wait's primitives (platform/display/display.h): the wait blocks
  // in the window's events (on X11, in poll on the X connection, SDL's other
  // connections and the watched descriptor) and wakes for what falls due: a
  // frame held back by the pace, a blink or cursor turn, the end of a flash.
  // Closing the window ends the run as a hang-up (DisplayEnded{SIGHUP}).
  //
  // A frame is drawn when the picture changed (the screen, or a blink or
  // cursor phase that shows) or the window lost it: only the picture's rows
  // that changed are rendered and scaled into the window.
  void present(bool paced) override;
  std::optional<std::uint64_t> next_wake(std::uint64_t now_us) override;
  bool block(const machine::Wait& wait, std::optional<std::uint64_t> until_us) override;
  bool take_input() override;
  // Asking the desktop for events costs more than a block of TYPE: once a
  // millisecond is enough to answer keys and the close button.
  void work_turn() override;
  bool key_wait_dismissed() override { return dismissed_; }

  // Scales the picture's text rows `rows` (all of them when `all`) into the
  // window, of each pixel line that changed only the columns from its first
  // change to its last (a pixel, or a colour the DAC changed), and shows
  // them. Returns whether anything went to the desktop.
  bool draw(bool all, picture::Rows rows);
  bool ring(std::uint64_t now);
  // An event's keys go to keys_ first, and to the keyboard once the events
  // at hand are read.
  void handle(const SDL_Event& e);
  // True when the break key came: what follows it is dropped.
  bool push_keys(machine::Keyboard& keyboard);
  void toggle_full_screen();
  // A file dropped on the window (SDL's copy of its path, freed here): the
  // program's pack, when it reads one; what is wrong with it told on
  // standard error.
  void take_dropped_file(char* file);
  void wait_on_x(int timeout_ms, int extra_fd);
  // Once the X server is gone: says so in one line and ends the run as a
  // hang-up (DisplayEnded{SIGHUP}).
  void end_if_display_lost();

  Shape shape_;
  SDL_Window* window_ = nullptr;
  int x_fd_ = -1;             // the X connection, where the window is on X11
  SideConnections side_;      // SDL's other connections (the buses), watched beside it
  XImagePut x_put_;           // small frames sent over it
  std::string display_name_;  // as the X connection names it, for the hang-up's line
  std::string program_name_;
  bool told_display_lost_ = false;
  bool holding_last_screen_ = false;
  bool dismissed_ = false;  // a click while the last screen is held, which ends the hold
  std::uint64_t last_pump_us_ = 0;
  bool extra_ready_ = false;
  std::vector<pollfd> poll_fds_;  // a wait's descriptors, kept between waits
  SDL_AudioDeviceID audio_ = 0;
  bool audio_tried_ = false;

  WindowKeyboard window_keyboard_;
  std::vector<machine::Key> keys_;

  picture::ShownPicture shown_;                  // the picture as of the last frame
  std::optional<std::uint64_t> flash_until_us_;  // the visible bell, while it shows
  std::uint64_t last_served_us_ = 0;
  bool drawn_since_pump_ = false;            // a frame may have left events read but not yet taken
  std::vector<std::uint8_t> pixels_;         // the picture as DAC indices, one byte a pixel
  std::vector<std::uint8_t> drawn_;          // the same as last drawn into the window
  std::array<machine::Rgb, 256> colours_{};  // the DAC as last drawn
  std::array<bool, 256> recoloured_{};       // the DAC entries this frame changed
  std::vector<Columns> changed_columns_;     // of each pixel row, the columns that differ from the window's
};

}  // namespace platform::window
