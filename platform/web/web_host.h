// The browser page as the machine's display and keyboard. The program runs
// in a worker beside the page, so that the page's own thread is left alone
// while nothing moves. Each wait hands the worker its event loop back (a
// timer, or a key from the page, brings the program back): the browser
// suspends the program's stack where it can (JSPI), or the stack unwinds and
// is rewound (Asyncify). A program spinning on kbhit costs a wake-up a tick
// and nothing in between. Frames are the VGA picture, rendered only when it
// changed, at the pace every display keeps; their changed rows go to the
// page, which draws them on its next animation frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/frame_pacer.h"
#include "platform/machine/host.h"
#include "platform/picture/picture.h"

namespace platform::web {

class WebHost : public machine::Host {
 public:
  // Takes the keystrokes the page sends: its keyboard's, as its key table
  // made them (zelk_web_key), its own keys (zelk_web_press) and the text its
  // field is given (zelk_web_type).
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  std::uint64_t now_us() override;
  machine::WallClock local_time() override;
  // Returns to the browser's event loop until the wait ends (a timer, or a
  // key from the page, brings the program back). The page has no
  // descriptors: a watched one is not looked at. Ctrl-C ends the run as in
  // the terminal (DisplayEnded{SIGINT}).
  bool wait(const machine::Wait& wait) override;
  bool serve() override;
  void bell() override { pacer_.ring(); }

  // A keystroke from the page, kept until the program next waits; a wait in
  // progress is woken.
  void key_from_page(machine::Key key);

  // The last screen, shown at once: the run has ended.
  void finish();
  // Tells the page that the run ended with `status`, and what it left to say.
  void tell_page_ended(int status, const std::string& messages);

 private:
  // Hands the page the rows of the picture that changed (at the pace when
  // `paced`) and rings a bell that was asked for, at time `now`. Returns
  // when the picture may next change by itself: a frame held back falls
  // due, a blink phase turns.
  std::optional<std::uint64_t> present(bool paced, std::uint64_t now);

  display::FramePacer pacer_;
  std::vector<std::uint8_t> pixels_;       // the last picture, as the canvas's RGBA ImageData
  std::optional<machine::VgaText> shown_;  // the screen of the last frame
  std::uint64_t shown_frame_ = 0;          // the VGA frame it was drawn at, for the blink phases
  picture::PhaseTurn next_turn_;           // when it next looks different by itself
  std::uint64_t last_yield_us_ = 0;        // when serve last let the worker's event loop run
  std::vector<machine::Key> keys_;
};

}  // namespace platform::web
