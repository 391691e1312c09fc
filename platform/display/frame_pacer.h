// When a display's frames go out, the same for every display (the terminal,
// a window, a web canvas): at most one frame per VGA refresh, counted on the
// machine's frame clock (refresh.h), at once when the last went out in an
// earlier refresh. A program that writes at each retrace (a palette ramp)
// wakes just after it, sometimes a few microseconds sooner in its refresh
// than the time before: counted by refresh, that frame goes out then, where
// a refresh's length after the last frame would hold it back for those
// microseconds and wake the display again for them. Also a repaint of
// everything after the display lost what it showed, the notice instead of
// the screen while the display is too small for 80x25 (drawn once), and the
// bell: however many were rung since the last frame, one rings, and none
// sooner than kBellGapMicros after the last, so that a file of BEL bytes or
// a key held at a full field beeps a few times a second, not thousands. Only
// times and flags live here: what the display shows (its one front buffer)
// is the display's own, and it tells whether a frame sent anything, so that
// a screen standing still costs no frame.
//
// Time comes from the caller, so the pacing is tested without a display.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine/refresh.h"

namespace platform::display {

// The display's bell rings at most once in this time.
inline constexpr std::uint64_t kBellGapMicros = 250'000;

// The phase blinking cells show in at `now_us`: their character when true.
// It is the phase of the refresh's frame then, as in the VGA picture.
constexpr bool blink_on_at(std::uint64_t now_us) { return machine::blink_phase(machine::frame_at(now_us)).text_on; }
// The first microsecond after `now_us` at which blinking cells change phase.
constexpr std::uint64_t next_text_blink_turn(std::uint64_t now_us) {
  return machine::frame_start((machine::frame_at(now_us) / machine::kTextBlinkFrames + 1) * machine::kTextBlinkFrames);
}

class FramePacer {
 public:
  // What the display is to draw for the frame at hand.
  struct Frame {
    bool blink_on = true;      // blinking cells show their character
    bool repaint = false;      // clear the display and draw everything
    bool too_small = false;    // draw the notice, not the screen
    bool draw_notice = false;  // with too_small: the notice is not on the display yet
    bool bell = false;         // ring the display's bell
  };

  // The frame to draw at `now_us`, or nothing while the pace holds a paced
  // frame back. The bell and the repaint it carries are taken.
  std::optional<Frame> begin(std::uint64_t now_us, bool paced);
  // The display drew the frame begun at `now_us`; `sent` when that put
  // anything on the display, which starts the pace.
  void end(std::uint64_t now_us, bool sent);

  void ring() { bell_asked_ = true; }
  // The display lost what it showed (cleared, resized, used by another
  // program): the next frame draws everything.
  void repaint() { repaint_ = true; }
  // Whether the display can show the 80x25 screen now.
  void set_fits(bool fits) { fits_ = fits; }

  // When the display must next wake for a frame: the next refresh when a
  // frame was held back by the pace, and, while cells blink, the next change of
  // phase. Nothing when neither is ahead: a program polling a screen that
  // stands still wakes only for its own waits.
  std::optional<std::uint64_t> wake_at(std::uint64_t now_us, bool blinking) const;

  // How many frames have gone to the display.
  std::uint64_t frames_sent() const { return frames_sent_; }

 private:
  // Whether a paced frame at `now_us` waits: one went out in this refresh.
  bool pace_holds(std::uint64_t now_us) const;

  bool fits_ = true;
  bool repaint_ = false;
  bool notice_shown_ = false;
  bool bell_asked_ = false;  // since the last frame
  bool held_back_ = false;   // the last frame asked for waits for the pace
  std::optional<std::uint64_t> last_bell_us_;
  // The refresh the last frame that sent anything went out in.
  std::optional<std::uint64_t> last_frame_;
  std::uint64_t frames_sent_ = 0;
};

}  // namespace platform::display
