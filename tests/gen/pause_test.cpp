// The key pause: the colour ramps of register 7, when a key ends a pause,
// and that a pause draws nothing.
#include <cstdint>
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

// The register-7 writes of a run, split into pauses: a pause's writes follow
// one another with no more than its 500 ms waits and one frame between them.
std::vector<std::vector<machine::DacWrite>> pauses_of(const machine::Trace& trace) {
  std::vector<std::vector<machine::DacWrite>> pauses;
  std::uint64_t last = 0;
  for (const machine::DacWrite& w : trace.dac_writes) {
    if (w.reg != 7) continue;
    if (pauses.empty() || w.t_us - last > 500 * kMs + machine::kFrameMicros) pauses.emplace_back();
    pauses.back().push_back(w);
    last = w.t_us;
  }
  return pauses;
}

// One cycle from `first`: blue 0..62 at one moment, 63..1 half a second on.
void expect_cycle(const std::vector<machine::DacWrite>& writes, std::size_t first) {
  ASSERT_GE(writes.size(), first + 126);
  std::uint64_t up = writes[first].t_us;
  for (int i = 0; i < 126; ++i) {
    const machine::DacWrite& w = writes[first + static_cast<std::size_t>(i)];
    std::uint8_t blue = static_cast<std::uint8_t>(i < 63 ? i : 126 - i);
    EXPECT_EQ(w.rgb, (machine::Rgb6{0, 0, blue})) << "write " << i;
    EXPECT_EQ(w.t_us, i < 63 ? up : up + 500 * kMs) << "write " << i;
  }
}

// Runs that reach the form write ZELK.APP, so each has a directory of its own.
using Pause = gen_testing::InTemporaryDirectory;

TEST_F(Pause, EachCycleIsTwoRampsOfRegisterSevenAroundHalfASecond) {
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
  // Each pause starts after its image's 1000 ms wait.
  EXPECT_EQ(pauses[0][0].t_us, 1000 * kMs);
  EXPECT_EQ(pauses[1][0].t_us, 2500 * kMs);
  for (const machine::DacWrite& w : tm.trace.dac_writes) EXPECT_EQ(w.reg, 7);
}

TEST_F(Pause, ColourSevenGoesFromGreyToBlackAtTheFirstWriteAndIsLeftNearBlack) {
  TestMachine tm;
  press_through_both_pauses(tm);
  std::vector<std::pair<std::uint64_t, machine::Rgb6>> shown;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) { shown.emplace_back(t, vga.shown(7)); };
  tm.host.stop_at(2400);  // during the title's wait
  tm.run(zelkgen2::main);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), (std::pair<std::uint64_t, machine::Rgb6>{0, machine::Rgb6{0x2A, 0x2A, 0x2A}}));
  ASSERT_FALSE(tm.trace.dac_writes.empty());
  EXPECT_EQ(tm.trace.dac_writes.front().rgb, (machine::Rgb6{0, 0, 0}));
  // The title's wait begins at 1500 ms with colour 7 near black.
  auto title = std::find_if(shown.begin(), shown.end(), [](const auto& s) { return s.first == 1500 * kMs; });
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

// The first pause as the display shows it, frame by frame at the VGA's 70 a
// second: from the first ramp on, colour 7 is blue 62 in every frame, for the
// ramps take no time and the look for a key after one holds nothing back.
TEST_F(Pause, ShowsColourSevenInBlueSixtyTwoInEveryFrameFromItsFirstRampOn) {
  TestMachine tm;
  tm.host.key_at(2900, machine::Key{' ', 0x39});               // ends the first pause after four cycles
  std::vector<std::pair<std::uint64_t, machine::Rgb6>> shown;  // colour 7 from each wait on
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) { shown.emplace_back(t, vga.shown(7)); };
  tm.host.stop_at(3200);
  tm.run(zelkgen2::main);

  auto pauses = pauses_of(tm.trace);
  ASSERT_FALSE(pauses.empty());
  const std::vector<machine::DacWrite>& first = pauses[0];
  ASSERT_EQ(first.size(), 4u * 126) << "four cycles";
  for (std::size_t i = 0; i < first.size(); i += 126) expect_cycle(first, i);
  const std::uint64_t from = first.front().t_us, to = tm.trace.windows.at(1).t_us;
  int frames = 0;
  std::size_t at = 0;
  for (std::uint64_t f = machine::frame_at(from) + 1; machine::frame_start(f) < to; ++f, ++frames) {
    while (at + 1 < shown.size() && shown[at + 1].first <= machine::frame_start(f)) ++at;
    ASSERT_EQ(shown[at].second, (machine::Rgb6{0, 0, 62})) << "frame at " << machine::frame_start(f) << " us";
  }
  EXPECT_GE(frames, 139) << "two seconds of frames";
}

// When the keys come decides how many cycles each pause runs and what the
// form's first line receives.
struct KeyCase {
  const char* name;
  std::vector<std::pair<std::uint64_t, machine::Key>> keys;
  std::size_t first_pause_cycles;
  std::size_t second_pause_cycles;
  std::string handle;               // with "abc" typed into the first field
  std::uint64_t answers_at = 3100;  // after the second pause
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PauseKeys : public gen_testing::InTemporaryDirectory, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PauseKeys, EndAPauseOnlyAtTheEndOfACycle) {
  const KeyCase& c = GetParam();
  TestMachine tm;
  for (const auto& [ms, key] : c.keys) tm.host.key_at(ms, key);
  type_answers(tm, {"abc", "", "", "", "", ""}, c.answers_at);
  RunResult r = tm.run(zelkgen2::main);
  ASSERT_EQ(r.exit_status, 1) << headless::dump_screen(tm.machine.vga);
  auto pauses = pauses_of(tm.trace);
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_EQ(pauses[0].size(), 126 * c.first_pause_cycles);
  EXPECT_EQ(pauses[1].size(), 126 * c.second_pause_cycles);
  for (const auto& pause : pauses)
    for (std::size_t i = 0; i + 126 <= pause.size(); i += 126) expect_cycle(pause, i);
  std::string file = gen_testing::file_bytes("ZELK.APP");
  EXPECT_EQ(file.substr(19, 7 + c.handle.size() + 2), "Name:  " + c.handle + "\r\n");
}

const machine::Key kSpace{' ', 0x39};
const machine::Key kF1{0, 0x3B};  // its scan code is ';' to the line input

INSTANTIATE_TEST_SUITE_P(
    Timing, PauseKeys,
    ::testing::Values(
        KeyCase{"KeyDuringTheWaitEndsThePauseAfterOneCycle", {{500, kSpace}, {2000, kSpace}}, 1, 1, "abc"},
        KeyCase{"KeyDuringTheFirstCycleAlsoAfterOne", {{1200, kSpace}, {2700, kSpace}}, 1, 1, "abc"},
        KeyCase{"KeyAfterTheFirstCycleWaitsForTheSecond", {{1600, kSpace}, {3050, kSpace}}, 2, 1, "abc", 4000},
        KeyCase{"TwoKeysAtTheFirstPauseCarryTheRunToTheForm",
                {{1200, kSpace}, {1200, machine::Key{'x', 0x2D}}},
                1,
                1,
                "abc"},
        KeyCase{"ExtendedKeyAtTheFirstPauseFeedsBothGetch", {{1200, kF1}}, 1, 1, "abc"},
        KeyCase{"ExtendedKeyAtTheSecondPauseLeavesItsScanCodeToTheForm", {{500, kSpace}, {2000, kF1}}, 1, 1, ";abc"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(Pause, DrawsNothingAndKeepsTheCursorHiddenInTheBottomRow) {
  TestMachine tm;
  // Late keys, so that each pause runs two cycles and waits between them:
  // each comes after the timer tick that follows its pause's first cycle.
  tm.host.key_at(1600, machine::Key{' ', 0x39});
  tm.host.key_at(3700, machine::Key{' ', 0x39});
  struct Frame {
    std::uint64_t t;
    machine::VgaText vga;
  };
  std::vector<Frame> frames;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) { frames.push_back({t, vga}); };
  tm.host.stop_at(5000);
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
    EXPECT_EQ(seen, 2) << "the half-second waits of the two cycles; the look for a key between them waits not";
  }
}

}  // namespace
