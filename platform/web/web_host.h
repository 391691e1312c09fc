// The browser page as the machine's display and keyboard. The program runs
// under Asyncify: each wait unwinds it to the browser's event loop (a timer,
// or a key from the page, brings it back), so a program spinning on kbhit
// costs a wake-up a frame and nothing in between. Frames are the VGA picture,
// rendered only when it changed, at the pace every display keeps, and drawn
// by the page on its next animation frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "platform/machine/host.h"

namespace platform::web {

class WebHost : public Host {
 public:
  WebHost();

  std::uint64_t now_us() override;
  WallClock wall_clock() override;
  void idle(const VgaText& screen, Keyboard& keyboard) override;
  void wait_for_key(const VgaText& screen, Keyboard& keyboard) override;
  void sleep(const VgaText& screen, Keyboard& keyboard, std::uint32_t ms) override;
  void bell() override { pacer_.ring(); }

  // A keystroke from the page, kept until the program next waits; a wait in
  // progress is woken.
  void key_from_page(Key key);

  // The last screen, shown at once: the run has ended.
  void finish(const VgaText& screen);

 private:
  void pump(const VgaText& screen, Keyboard& keyboard, std::optional<std::uint64_t> until_us, bool for_key);
  // Hands the page a frame when the picture changed (at the pace when
  // `paced`) and rings a bell that was asked for. Returns when the picture
  // may next change by itself: a frame held back falls due, a blink phase
  // turns.
  std::optional<std::uint64_t> present(const VgaText& screen, bool paced);

  double start_ms_;
  FramePacer pacer_;
  std::vector<std::uint8_t> pixels_;  // the picture as the canvas's RGBA ImageData
  std::optional<VgaText> shown_;      // the screen of the last frame
  std::uint64_t shown_frame_ = 0;     // the VGA frame it was drawn at, for the blink phases
  std::vector<Key> keys_;
};

}  // namespace platform::web
