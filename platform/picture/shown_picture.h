// What a display that keeps its last picture shows: the VGA state it drew,
// the frame of the machine's clock it drew it at (which sets its blink and
// cursor phases), and when that picture next looks different by itself. The
// terminal's pictures, the window and the web page each keep one, so that
// all of them redraw the same rows and wake at the same turns, every blink
// phase taken from the one frame clock (platform/machine/refresh.h).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/picture/picture.h"

namespace platform::picture {

class ShownPicture {
 public:
  // The rows whose pixels differ between what is shown and `vga` at
  // `frame`: empty when nothing does, every row while nothing is shown.
  Rows rows_to_draw(const machine::VgaText& vga, std::uint64_t frame) const {
    return vga_ ? rows_that_differ(*vga_, frame_, vga, frame) : Rows{};
  }
  // `vga` at `frame` is what the display shows from now on.
  void drawn(const machine::VgaText& vga, std::uint64_t frame) {
    vga_ = vga;
    frame_ = frame;
    turn_.drawn(vga, frame);
  }
  // The display no longer shows it (cleared, lost): the next draw is whole.
  void forget() { vga_.reset(); }
  bool shown() const { return vga_.has_value(); }

  // The first microsecond after `now_us` at which what is shown looks
  // different by itself (a blink or cursor turn), if it ever does.
  std::optional<std::uint64_t> next_turn_us(std::uint64_t now_us) const {
    if (!vga_) return std::nullopt;
    std::optional<std::uint64_t> turn = turn_.after(*vga_, frame_at(now_us));
    return turn ? std::optional(frame_start(*turn)) : std::nullopt;
  }

 private:
  std::optional<machine::VgaText> vga_;
  std::uint64_t frame_ = 0;
  PhaseTurn turn_;  // found once a picture, not at every wake
};

}  // namespace platform::picture
