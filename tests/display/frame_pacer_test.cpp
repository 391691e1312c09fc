// The frame pacer on a clock of its own: no terminal, no window.
#include "platform/display/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/picture/picture.h"

namespace {

using platform::display::FramePacer;
using platform::display::kBellGapMicros;

// One VGA refresh at 70 Hz and one blink phase of 16 refreshes, in
// microseconds, written out.
constexpr std::uint64_t kRefresh = 14'285;
constexpr std::uint64_t kPhase = 228'560;

// A paced frame waits for the next refresh after the one a frame that sent
// something went out in, however early in its refresh that frame was: a
// program writing at each retrace, woken a little sooner after it than the
// last time, has its frame sent at once.
TEST(FramePacer, APacedFrameWaitsForTheNextRefreshAfterAFrameThatSentSomething) {
  const struct {
    std::uint64_t sent, asked;
    bool goes;
  } cases[] = {
      {1'000, 1'000 + 10, false},                 // the same refresh
      {1'000, kRefresh - 1, false},               // its last microsecond
      {1'000, kRefresh, true},                    // the next retrace
      {kRefresh + 900, 2 * kRefresh + 40, true},  // woken sooner after the retrace than the frame before
      {kRefresh - 1, kRefresh, true},             // the refresh turned in between
      {5 * kRefresh, 9 * kRefresh + 7, true},
  };
  for (const auto& c : cases) {
    FramePacer p;
    ASSERT_TRUE(p.begin(c.sent, true)) << "the first frame goes at once";
    p.end(c.sent, true);
    EXPECT_EQ(p.begin(c.asked, true).has_value(), c.goes) << c.sent << " then " << c.asked;
    EXPECT_TRUE(p.begin(c.asked, false)) << "an unpaced frame is never held back";
  }
  FramePacer p;
  p.begin(1'000, true);
  p.end(1'000, true);
  ASSERT_TRUE(p.begin(kRefresh, true));
  p.end(kRefresh, false);
  EXPECT_TRUE(p.begin(kRefresh + 1, true)) << "a frame that sent nothing starts no pace";
  EXPECT_EQ(p.frames_sent(), 1u);
}

TEST(FramePacer, BellsAndARepaintGoWithTheNextFrameThatGoesOutOnly) {
  FramePacer p;
  p.begin(0, true);
  p.end(0, true);
  p.ring();
  p.ring();
  p.repaint();
  EXPECT_FALSE(p.begin(10, true)) << "held back, it takes nothing";
  std::optional<FramePacer::Frame> f = p.begin(kRefresh, true);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->bell) << "two bells ring once";
  EXPECT_TRUE(f->repaint);
  p.end(kRefresh, true);
  f = p.begin(2 * kRefresh, true);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->bell);
  EXPECT_FALSE(f->repaint);
}

// A bell rung at every frame for a second rings with one frame in each
// kBellGapMicros: the first at once, then the first frame past each gap.
TEST(FramePacer, TheBellRingsAtMostOncePerGap) {
  FramePacer p;
  std::vector<std::uint64_t> rung;
  for (std::uint64_t t = 0; t < 1'000'000; t += kRefresh) {
    p.ring();
    std::optional<FramePacer::Frame> f = p.begin(t, true);
    ASSERT_TRUE(f);
    if (f->bell) rung.push_back(t);
    p.end(t, true);
  }
  ASSERT_EQ(rung.size(), 4u);
  EXPECT_EQ(rung[0], 0u);
  for (std::size_t i = 1; i < rung.size(); ++i) {
    EXPECT_GE(rung[i] - rung[i - 1], kBellGapMicros);
    EXPECT_LT(rung[i] - rung[i - 1], kBellGapMicros + kRefresh);
  }
}

TEST(FramePacer, TheNoticeIsDrawnOnceWhileTooSmallAndAgainAfterARepaint) {
  FramePacer p;
  p.set_fits(false);
  struct Step {
    bool repaint_before;
    bool fits;
    bool too_small, draw_notice;
  };
  const Step steps[] = {
      {false, false, true, true},   // first frame too small: the notice
      {false, false, true, false},  // still too small: it is already there
      {true, false, true, true},    // resized, still too small: the repaint cleared it
      {true, true, false, false},   // grown: the screen again
      {false, false, true, true},   // too small once more
  };
  std::uint64_t t = 0;
  for (const Step& s : steps) {
    if (s.repaint_before) p.repaint();
    p.set_fits(s.fits);
    std::optional<FramePacer::Frame> f = p.begin(t, false);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->too_small, s.too_small) << "at " << t;
    EXPECT_EQ(f->draw_notice, s.draw_notice) << "at " << t;
    p.end(t, true);
    t += kRefresh;
  }
}

TEST(FramePacer, BlinkPhasesAreSixteenRefreshesLong) {
  const std::pair<std::uint64_t, bool> cases[] = {
      {0, true}, {kPhase - 1, true}, {kPhase, false}, {2 * kPhase - 1, false}, {2 * kPhase, true},
  };
  for (auto [t, on] : cases) {
    EXPECT_EQ(platform::display::blink_on_at(t), on) << t;
    FramePacer p;
    EXPECT_EQ(p.begin(t, false)->blink_on, on) << t;
  }
}

TEST(FramePacer, WakesAtTheNextRefreshOrAtTheNextBlinkWhicheverIsFirst) {
  FramePacer p;
  EXPECT_EQ(p.wake_at(5'000, false), std::nullopt) << "nothing ahead";
  EXPECT_EQ(p.wake_at(5'000, true), kPhase);
  p.begin(5'000, true);
  p.end(5'000, true);
  EXPECT_EQ(p.wake_at(6'000, false), std::nullopt) << "no frame waits for the pace";
  EXPECT_FALSE(p.begin(6'000, true)) << "held back";
  EXPECT_EQ(p.wake_at(6'000, false), kRefresh) << "the next retrace, not a refresh after the frame";
  EXPECT_EQ(p.wake_at(kPhase - 100, true), kPhase) << "the blink before the pace's end";
  p.begin(kPhase - 100 - kRefresh, true);
  p.end(kPhase - 100 - kRefresh, true);
  EXPECT_FALSE(p.begin(kPhase - 50 - kRefresh, true));
  EXPECT_EQ(p.wake_at(kPhase - 50 - kRefresh, true), kPhase - kRefresh) << "the retrace before the blink's";
  EXPECT_EQ(p.wake_at(kPhase - kRefresh, true), kPhase) << "the pace is over";
  EXPECT_EQ(p.wake_at(kPhase - kRefresh, false), std::nullopt);
}

// Hours into a run, a display's blinking cells turn at the very microsecond
// the VGA picture's do, and a display showing them wakes then: the terminal
// and a snap or a window of the same moment show the same phase.
TEST(FramePacer, BlinksWithThePictureHoursIntoARun) {
  namespace picture = platform::picture;
  platform::machine::VgaText vga;
  vga.at(0, 0) = {'A', 0x87};  // blinking; no cursor, so only text turns show
  vga.cursor_shape = platform::machine::kCursorHidden;
  std::uint64_t frame = picture::frame_at(10ull * 3600 * 1'000'000);
  for (int i = 0; i < 4; ++i) {
    std::optional<std::uint64_t> turn = picture::next_phase_change(vga, frame);
    ASSERT_TRUE(turn);
    std::uint64_t at = picture::frame_start(*turn);
    for (std::uint64_t t : {at - 1, at}) {
      FramePacer p;
      EXPECT_EQ(p.begin(t, false)->blink_on, picture::blink_phase(picture::frame_at(t)).text_on) << t;
    }
    EXPECT_NE(platform::display::blink_on_at(at - 1), platform::display::blink_on_at(at))
        << "the display turns at " << at;
    EXPECT_EQ(FramePacer{}.wake_at(at - 1, true), at);
    frame = *turn;
  }
}

}  // namespace
