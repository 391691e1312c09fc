// The browser page as the machine's display and keyboard. The program runs
// under Asyncify: each wait unwinds it to the browser's event loop (a timer,
// or a key from the page, brings it back), so a program spinning on kbhit
// costs a wake-up a frame and nothing in between. Frames are the VGA picture,
// rendered only when it changed and drawn by the page on its next animation
// frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/vga.h"

namespace platform::web {

class WebHost : public Host {
 public:
  WebHost();

  std::uint64_t now_us() override;
  WallClock wall_clock() override;
  void idle(Machine& m) override;
  void wait_for_key(Machine& m) override;
  void sleep(Machine& m, std::uint32_t ms) override;
  void bell(Machine& m) override;

  // A keystroke from the page, kept until the program next waits; a wait in
  // progress is woken.
  void key_from_page(Key key);

  // The machine's last screen, shown at once: the run has ended.
  void finish(const Machine& m);

 private:
  void pump(Machine& m, std::optional<std::uint64_t> until_us, bool for_key);
  // Hands the page a new frame when the picture changed (at most one a
  // display refresh when `paced`). Returns when the picture may change by
  // itself (a held-back frame falls due, or a blink phase turns).
  std::optional<std::uint64_t> present(const VgaText& vga, std::uint64_t now, bool paced);

  double start_ms_;
  std::vector<std::uint8_t> pixels_;  // the picture as the canvas's RGBA ImageData
  std::optional<VgaText> shown_;      // the screen of the last frame
  std::uint64_t shown_frame_ = 0;
  std::uint64_t last_frame_us_ = 0;
  std::vector<Key> keys_;
};

}  // namespace platform::web
