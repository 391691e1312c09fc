/*
 * Grants or holds back frames from times and flags alone: begin uses up the pending repaint and
 * bell, end starts the pace only for a frame that sent something, and wake_at works from what both
 * left.
 */
#include "platform/display/frame_pacer.h"

#include <algorithm>

namespace platform::display {

std::optional<FramePacer::Frame> FramePacer::begin(std::uint64_t now_us, bool paced) {
  held_back_ = paced && pace_holds(now_us);
  if (held_back_) return std::nullopt;
  Frame f;
  f.blink_on = blink_on_at(now_us);
  f.repaint = repaint_;
  if (repaint_) notice_shown_ = false;  // the repaint clears it
  repaint_ = false;
  f.too_small = !fits_;
  f.draw_notice = f.too_small && !notice_shown_;
  if (f.too_small) notice_shown_ = true;
  f.bell = bell_asked_ && (!last_bell_us_ || now_us >= *last_bell_us_ + kBellGapMicros);
  if (f.bell) last_bell_us_ = now_us;
  // Cleared even when the gap mutes the bell: after one at 1,000,000 us, a ring carried by a frame
  // at 1,100,000 is dropped, not put off to 1,250,000.
  bell_asked_ = false;
  return f;
}

void FramePacer::end(std::uint64_t now_us, bool sent) {
  if (!sent) return;
  last_frame_ = machine::frame_at(now_us);
  ++frames_sent_;
}

bool FramePacer::pace_holds(std::uint64_t now_us) const {
  return last_frame_ && machine::frame_at(now_us) <= *last_frame_;
}

std::optional<std::uint64_t> FramePacer::wake_at(std::uint64_t now_us, bool blinking) const {
  std::optional<std::uint64_t> wake;
  auto sooner = [&wake](std::uint64_t t) { wake = wake ? std::min(*wake, t) : t; };
  // held_back_ stays set until the next begin, so the pace is checked again: without that, a
  // refresh already begun would give a wake time in the past.
  if (held_back_ && pace_holds(now_us)) sooner(machine::frame_start(*last_frame_ + 1));
  if (blinking) sooner(next_text_blink_turn(now_us));
  return wake;
}

}  // namespace platform::display
