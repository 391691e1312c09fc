// The key pause: the colour ramps of register 7 at the VGA's pace, what the
// display shows of them frame by frame, when a key ends a pause, and that a
// pause draws nothing.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gen/vidbios.h"
#include "platform/headless/screen_dump.h"
#include "screens/app1.h"
#include "screens/app3.h"
#include "tests/gen/generator_run.h"

using namespace platform;
using gen_testing::press_through_both_pauses;
using gen_testing::type_answers;

namespace {

constexpr std::uint64_t kMs = 1000;
constexpr std::uint64_t kFrame = machine::kFrameMicros;

// The register-7 writes of a run, split into pauses: a pause's writes follow
// one another a frame apart, or half a second and a frame apart.
std::vector<std::vector<machine::DacWrite>> pauses_of(const machine::Trace& trace) {
  std::vector<std::vector<machine::DacWrite>> pauses;
  std::uint64_t last = 0;
  for (const machine::DacWrite& w : trace.dac_writes) {
    if (w.reg != 7) continue;
    if (pauses.empty() || w.t_us - last > 500 * kMs + 2 * kFrame) pauses.emplace_back();
    pauses.back().push_back(w);
    last = w.t_us;
  }
  return pauses;
}

// One cycle from `first`: blue 0..62 a frame apart, each write at a retrace;
// then, at the first retrace half a second after the rise, 63..1 a frame
// apart.
void expect_cycle(const std::vector<machine::DacWrite>& writes, std::size_t first) {
  ASSERT_GE(writes.size(), first + 126);
  for (int i = 0; i < 126; ++i) {
    const machine::DacWrite& w = writes[first + static_cast<std::size_t>(i)];
    std::uint8_t blue = static_cast<std::uint8_t>(i < 63 ? i : 126 - i);
    EXPECT_EQ(w.rgb, (machine::Rgb6{0, 0, blue})) << "write " << i;
    EXPECT_EQ(w.t_us, machine::frame_start(machine::frame_at(w.t_us))) << "write " << i << " at a retrace";
    if (i == 0) continue;
    std::uint64_t before = writes[first + static_cast<std::size_t>(i) - 1].t_us;
    EXPECT_EQ(w.t_us, machine::next_retrace_us(i == 63 ? before + 500 * kMs : before)) << "write " << i;
  }
}

// Runs that reach the form write ZELK.APP, so each has a directory of its own.
using Pause = gen_testing::InTemporaryDirectory;

TEST_F(Pause, EachWriteOfARampLandsInAFrameOfItsOwn) {
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  ASSERT_EQ(tm.run(zelkgen2::main).exit_status, 1);
  auto pauses = pauses_of(tm.trace);
  ASSERT_EQ(pauses.size(), 2u);
  for (const auto& pause : pauses) {
    ASSERT_EQ(pause.size(), 126u);
    expect_cycle(pause, 0);
  }
  // Each pause starts after its image's 1000 ms wait, its first write at the
  // retrace after that, and its one cycle takes about 2.3 s.
  const auto& w = tm.trace.windows;
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0].t_us, 1000 * kMs);
  EXPECT_EQ(w[2].t_us, w[1].t_us + 1000 * kMs);
  for (std::size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(pauses[p].front().t_us, machine::next_retrace_us(w[2 * p].t_us));
    EXPECT_EQ(pauses[p].back().t_us, w[2 * p + 1].t_us) << "the pause ends with its last write";
    std::uint64_t cycle = pauses[p].back().t_us - w[2 * p].t_us;
    EXPECT_GE(cycle, 2200 * kMs);
    EXPECT_LE(cycle, 2400 * kMs);
  }
  for (const machine::DacWrite& d : tm.trace.dac_writes) EXPECT_EQ(d.reg, 7);
}

// Colour 7 as the display shows it in each frame whose start is in
// [from_us, to_us], from the frames the headless machine was handed.
struct Shown {
  std::uint64_t t_us;
  machine::Rgb6 colour;
};
std::vector<machine::Rgb6> colour_by_frame(const std::vector<Shown>& shown, std::uint64_t from_us,
                                           std::uint64_t to_us) {
  std::vector<machine::Rgb6> frames;
  std::size_t at = 0;
  for (std::uint64_t f = machine::frame_at(from_us - 1) + 1; machine::frame_start(f) <= to_us; ++f) {
    while (at + 1 < shown.size() && shown[at + 1].t_us <= machine::frame_start(f)) ++at;
    frames.push_back(shown.at(at).colour);
  }
  return frames;
}

// Frame by frame at the VGA's 70 a second, through three cycles: colour 7
// rises a step a frame from black to blue 62, stays there half a second,
// flashes 63 for the fall's first write and steps down to 1, and the next
// cycle's 0 follows in the very next frame: the look for a key between
// cycles holds nothing on the screen.
TEST_F(Pause, TheDisplayShowsEveryStepOfTheRampsAFrameEach) {
  TestMachine tm;
  tm.host.key_at(6000, machine::Key{' ', 0x39});  // during the third cycle
  std::vector<Shown> shown;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) { shown.push_back({t, vga.shown(7)}); };
  tm.host.stop_at(8000);
  tm.run(zelkgen2::main);
  const auto& w = tm.trace.windows;
  ASSERT_GE(w.size(), 2u);
  std::vector<machine::Rgb6> frames = colour_by_frame(shown, w[0].t_us, w[1].t_us);

  // Runs of one colour: its blue and how many frames it stays.
  struct Run {
    int blue;
    std::size_t frames;
  };
  std::vector<Run> runs;
  for (const machine::Rgb6& c : frames) {
    ASSERT_EQ(c.r, 0);
    ASSERT_EQ(c.g, 0);
    if (!runs.empty() && runs.back().blue == c.b)
      ++runs.back().frames;
    else
      runs.push_back({c.b, 1});
  }
  // Each cycle: 0..61 a frame each, 62 held, 63 once, 62..1 a frame each.
  constexpr std::size_t kRunsACycle = 62 + 1 + 1 + 62;
  ASSERT_EQ(runs.size(), 3 * kRunsACycle);
  for (std::size_t c = 0; c < 3; ++c) {
    const Run* cycle = &runs[c * kRunsACycle];
    std::set<int> rising;
    std::size_t rise_frames = 0;
    for (std::size_t i = 0; i < 62; ++i) {
      EXPECT_EQ(cycle[i].blue, static_cast<int>(i)) << "cycle " << c;
      EXPECT_EQ(cycle[i].frames, 1u) << "cycle " << c << " blue " << i;
      rising.insert(cycle[i].blue);
      rise_frames += cycle[i].frames;
    }
    rising.insert(cycle[62].blue);
    EXPECT_GE(rising.size(), 60u);
    EXPECT_LE(cycle[0].blue, 1);
    // From its first step to blue 62 in about 0.9 s.
    EXPECT_EQ(cycle[62].blue, 62);
    EXPECT_NEAR(static_cast<double>(rise_frames * kFrame), 0.9e6, 0.05e6);
    // Half a second at blue 62, to the next retrace.
    EXPECT_GE(cycle[62].frames * kFrame, 500 * kMs) << "cycle " << c;
    EXPECT_LE(cycle[62].frames * kFrame, 500 * kMs + 2 * kFrame) << "cycle " << c;
    EXPECT_EQ(cycle[63].blue, 63);
    EXPECT_EQ(cycle[63].frames, 1u);
    for (std::size_t i = 64; i < kRunsACycle; ++i) {
      EXPECT_EQ(cycle[i].blue, static_cast<int>(126 - i)) << "cycle " << c;
      EXPECT_EQ(cycle[i].frames, 1u) << "cycle " << c << " run " << i;
    }
    EXPECT_EQ(cycle[kRunsACycle - 1].blue, 1) << "back to near black";
    std::size_t length = 0;
    for (std::size_t i = 0; i < kRunsACycle; ++i) length += cycle[i].frames;
    EXPECT_GE(length * kFrame, 2200 * kMs) << "cycle " << c;
    EXPECT_LE(length * kFrame, 2400 * kMs) << "cycle " << c;
  }
}

TEST_F(Pause, ColourSevenGoesFromGreyToBlackAtTheFirstWriteAndIsLeftNearBlack) {
  TestMachine tm;
  press_through_both_pauses(tm);
  std::vector<std::pair<std::uint64_t, machine::Rgb6>> shown;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) { shown.emplace_back(t, vga.shown(7)); };
  tm.host.stop_at(4000);  // during the title's wait
  tm.run(zelkgen2::main);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), (std::pair<std::uint64_t, machine::Rgb6>{0, machine::Rgb6{0x2A, 0x2A, 0x2A}}));
  ASSERT_FALSE(tm.trace.dac_writes.empty());
  EXPECT_EQ(tm.trace.dac_writes.front().rgb, (machine::Rgb6{0, 0, 0}));
  // Grey until the first write's retrace.
  auto first = std::find_if(shown.begin(), shown.end(),
                            [&](const auto& s) { return s.first == tm.trace.dac_writes.front().t_us; });
  ASSERT_NE(first, shown.begin());
  ASSERT_NE(first, shown.end());
  EXPECT_EQ(std::prev(first)->second, (machine::Rgb6{0x2A, 0x2A, 0x2A}));
  EXPECT_EQ(first->second, (machine::Rgb6{0, 0, 0}));
  // The title's wait begins where the first pause ended, colour 7 near black.
  ASSERT_GE(tm.trace.windows.size(), 2u);
  auto title =
      std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return s.first == tm.trace.windows[1].t_us; });
  ASSERT_NE(title, shown.end());
  EXPECT_EQ(title->second, (machine::Rgb6{0, 0, 1}));
  EXPECT_EQ(tm.machine.vga.dac[7], (machine::Rgb6{0, 0, 1}));
}

TEST_F(Pause, TheSecondPauseEndsNearBlackBeforeTheModeReset) {
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"", "", "", "", "", ""});
  tm.run(zelkgen2::main);
  auto pauses = pauses_of(tm.trace);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[1].back().rgb, (machine::Rgb6{0, 0, 1}));
  EXPECT_EQ(tm.machine.vga.dac[7], (machine::Rgb6{42, 42, 42}));  // the mode resets brought grey back
}

// When the keys come decides how many cycles each pause runs and what the
// form's first line receives. The first pause's first cycle rises from
// 1.01 s, holds blue 62 from 1.90 s, falls from 2.41 s and ends at 3.30 s;
// its second ends at 5.60 s.
struct KeyCase {
  const char* name;
  std::vector<std::pair<std::uint64_t, machine::Key>> keys;
  std::size_t first_pause_cycles;
  std::size_t second_pause_cycles;
  std::string handle;               // with "abc" typed into the first field
  std::uint64_t answers_at = 3100;  // after the pauses' keys
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PauseKeys : public gen_testing::InTemporaryDirectory, public ::testing::WithParamInterface<KeyCase> {};

void expect_cycles(const TestMachine& tm, std::size_t first_pause_cycles, std::size_t second_pause_cycles) {
  auto pauses = pauses_of(tm.trace);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0].size(), 126 * first_pause_cycles);
  EXPECT_EQ(pauses[1].size(), 126 * second_pause_cycles);
  for (const auto& pause : pauses)
    for (std::size_t i = 0; i + 126 <= pause.size(); i += 126) expect_cycle(pause, i);
}

TEST_P(PauseKeys, EndAPauseOnlyAtTheEndOfACycle) {
  const KeyCase& c = GetParam();
  TestMachine tm;
  for (const auto& [ms, key] : c.keys) tm.host.key_at(ms, key);
  type_answers(tm, {"abc", "", "", "", "", ""}, c.answers_at);
  RunResult r = tm.run(zelkgen2::main);
  ASSERT_EQ(r.exit_status, 1) << headless::dump_screen(tm.machine.vga);
  expect_cycles(tm, c.first_pause_cycles, c.second_pause_cycles);
  std::string file = gen_testing::file_bytes("ZELK.APP");
  EXPECT_EQ(file.substr(19, 7 + c.handle.size() + 2), "Name:  " + c.handle + "\r\n");
}

const machine::Key kSpace{' ', 0x39};
const machine::Key kF1{0, 0x3B};  // its scan code is ';' to the line input

INSTANTIATE_TEST_SUITE_P(
    Timing, PauseKeys,
    ::testing::Values(
        KeyCase{"KeyDuringTheWaitEndsThePauseAfterOneCycle", {{500, kSpace}, {2000, kSpace}}, 1, 1, "abc"},
        KeyCase{"KeyDuringTheRiseAlsoAfterOne", {{1200, kSpace}, {4000, kSpace}}, 1, 1, "abc", 4100},
        KeyCase{"KeyDuringTheHoldAlsoAfterOne", {{2100, kSpace}, {5000, kSpace}}, 1, 1, "abc", 5100},
        KeyCase{"KeyDuringTheFallAlsoAfterOne", {{3000, kSpace}, {6000, kSpace}}, 1, 1, "abc", 6100},
        KeyCase{"KeyAfterTheFirstCycleWaitsForTheSecond", {{3400, kSpace}, {6000, kSpace}}, 2, 1, "abc", 6100},
        KeyCase{"KeyDuringTheSecondPausesThirdCycle", {{500, kSpace}, {9000, kSpace}}, 1, 3, "abc", 9100},
        KeyCase{"TwoKeysAtTheFirstPauseCarryTheRunToTheForm",
                {{1200, kSpace}, {1200, machine::Key{'x', 0x2D}}},
                1,
                1,
                "abc"},
        KeyCase{"ExtendedKeyAtTheFirstPauseFeedsBothGetch", {{1200, kF1}}, 1, 1, "abc"},
        KeyCase{"ExtendedKeyAtTheSecondPauseLeavesItsScanCodeToTheForm", {{500, kSpace}, {2000, kF1}}, 1, 1, ";abc"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A key that comes by the cycle's last write is seen at its end; one a
// microsecond later waits for the next cycle.
TEST_F(Pause, AKeyCountsForTheCycleWhoseLastWriteItComesBy) {
  std::uint64_t last_write = 0;
  {
    TestMachine reference;
    reference.host.stop_at(3400);
    reference.run(zelkgen2::main);
    auto pauses = pauses_of(reference.trace);
    ASSERT_EQ(pauses.size(), 1u);
    ASSERT_GE(pauses[0].size(), 126u);
    last_write = pauses[0][125].t_us;
  }
  for (auto [at, cycles] : {std::pair<std::uint64_t, std::size_t>{last_write, 1}, {last_write + 1, 2}}) {
    TestMachine tm;
    tm.host.key_at_us(at, kSpace);
    tm.host.key_at(6000, kSpace);
    type_answers(tm, {"", "", "", "", "", ""}, 6100);
    ASSERT_EQ(tm.run(zelkgen2::main).exit_status, 1) << "key at " << at << " us";
    expect_cycles(tm, cycles, 1);
  }
}

TEST_F(Pause, DrawsNothingAndKeepsTheCursorHiddenInTheBottomRow) {
  TestMachine tm;
  // Late keys, so that each pause runs two cycles: each comes after its
  // pause's first cycle.
  tm.host.key_at(3400, machine::Key{' ', 0x39});
  tm.host.key_at(9000, machine::Key{' ', 0x39});
  struct Frame {
    std::uint64_t t;
    machine::VgaText vga;
  };
  std::vector<Frame> frames;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) { frames.push_back({t, vga}); };
  tm.host.stop_at(12000);
  tm.run(zelkgen2::main);

  // Each pause runs from its bottom-row window to the whole screen again.
  const auto& w = tm.trace.windows;
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0], (machine::WindowSet{1, 25, 79, 25, 1000 * kMs}));
  EXPECT_EQ(w[2], (machine::WindowSet{1, 25, 79, 25, w[1].t_us + 1000 * kMs}));
  for (int i : {1, 3})
    EXPECT_EQ(w[static_cast<std::size_t>(i)], (machine::WindowSet{1, 1, 80, 25, w[static_cast<std::size_t>(i)].t_us}));
  const std::pair<const ScreenImage*, std::size_t> pauses[] = {{&APP3, 0}, {&APP1, 2}};
  for (const auto& [image, at] : pauses) {
    int seen = 0;
    for (const Frame& f : frames) {
      if (f.t < w[at].t_us || f.t >= w[at + 1].t_us) continue;
      ++seen;
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(f.vga.cell(static_cast<std::size_t>(i)),
                  (machine::Cell{image->bytes[2 * i], image->bytes[2 * i + 1]}))
            << "cell " << i % 80 + 1 << "," << i / 80 + 1 << " at " << f.t << " us\n"
            << headless::dump_screen(f.vga);
      }
      EXPECT_FALSE(f.vga.cursor_visible());
      EXPECT_EQ(f.vga.cursor_col(), 33);
      EXPECT_EQ(f.vga.cursor_row(), 24);
    }
    EXPECT_EQ(seen, 2 * (126 + 1))
        << "in each of two cycles a wait for each write's retrace and the half-second; the look for a key between "
           "them waits not";
  }
}

}  // namespace
