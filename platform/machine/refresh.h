// The VGA's refresh as the machine's clock counts it: display frames of
// kFrameMicros each from time 0, and the blink and cursor phases, which turn
// on frame numbers. Every display and the picture take a time's frame from
// here, so a blinking cell is in the same phase on all of them at once.
#pragma once

#include <cstdint>

namespace platform::machine {

// One display refresh of the VGA (about 70 Hz): the pace of frames.
inline constexpr std::uint64_t kFrameMicros = 1'000'000 / 70;

// The display frame that is on the screen at `us` microseconds.
constexpr std::uint64_t frame_at(std::uint64_t us) { return us / kFrameMicros; }
// The first microsecond of display frame `frame`: frame_at gives it back.
constexpr std::uint64_t frame_start(std::uint64_t frame) { return frame * kFrameMicros; }
// The next vertical retrace after `us`: the one that ends the frame on the
// screen then, as the next frame starts. A write made there is first shown
// in that next frame.
constexpr std::uint64_t next_retrace_us(std::uint64_t us) { return frame_start(frame_at(us) + 1); }

// Blinking text is shown for 16 frames and hidden for 16; the cursor is on
// for 8 frames and off for 8. Frame 0 starts both in their on half.
inline constexpr std::uint64_t kTextBlinkFrames = 16;
inline constexpr std::uint64_t kCursorBlinkFrames = 8;

struct BlinkPhase {
  bool text_on = true;
  bool cursor_on = true;
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

constexpr BlinkPhase blink_phase(std::uint64_t frame) {
  return {(frame / kTextBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

}  // namespace platform::machine
