// The clock and the date in the menu's row 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/bios_timer.h"
#include "screens/menu.h"
#include "screens/title.h"
#include "viewer_fixture.h"

using namespace platform;
using namespace viewer_test;

namespace {

struct StatusCase {
  const char* name;
  machine::WallClock start;
  const char* clock;  // columns 2-9
  const char* date;   // from column 13
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class StatusLine : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, ClockFillsItsSlotTheDateMayReachPastIts) {
  TestMachine tm(GetParam().start);
  tm.host.key_at(0, kSpace);
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 2, 1, 8), GetParam().clock);
  EXPECT_EQ(attrs_at(vga, 2, 1, 8), "07 07 07 07 07 07 07 07");
  std::string date = GetParam().date;
  int len = static_cast<int>(date.size());
  EXPECT_EQ(headless::text_at(vga, 13, 1, len), date);
  for (int i = 0; i < len; ++i) EXPECT_EQ(headless::cell_at(vga, 13 + i, 1).attr, 0x07) << "column " << 13 + i;
  // Cells of the slot that the date does not reach stay as MENU has them,
  // and so does the frame after a short date.
  std::vector<std::string> changed = differences(vga, MENU, 1, 1, false);
  EXPECT_EQ(changed.size(), 8u + date.size()) << headless::dump_screen(vga);
}

INSTANTIATE_TEST_SUITE_P(
    Times, StatusLine,
    testing::Values(StatusCase{"Morning", {1995, 1, 5, 9, 5, 7, 0}, " 9:05:07", "1/5/1995"},
                    StatusCase{"Midnight", {1995, 1, 5, 0, 0, 0, 0}, " 0:00:00", "1/5/1995"},
                    StatusCase{"Evening", {1995, 7, 4, 21, 5, 7, 50}, "21:05:07", "7/4/1995"},
                    StatusCase{"NineCharacterDate", {1995, 10, 5, 23, 59, 9, 0}, "23:59:09", "10/5/1995"},
                    StatusCase{"TenCharacterDate", {1995, 12, 25, 12, 0, 0, 0}, "12:00:00", "12/25/1995"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

TEST(StatusLine, ClockRunsAcrossMidnightWhileTheDateWaitsForAKey) {
  TestMachine tm(machine::WallClock{1995, 12, 31, 23, 59, 58, 0});
  tm.host.key_at(0, kSpace);
  std::vector<std::string> clocks;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t) {
    std::string c = headless::text_at(vga, 2, 1, 8);
    bool is_clock = c.find(':') != std::string::npos;
    if (is_clock && (clocks.empty() || clocks.back() != c)) clocks.push_back(c);
  };
  tm.host.stop_at(4500);
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  EXPECT_EQ(clocks, (std::vector<std::string>{"23:59:58", "23:59:59", " 0:00:00", " 0:00:01", " 0:00:02"}));
  EXPECT_EQ(headless::text_at(tm.machine.vga, 13, 1, 10), "12/31/1995");
}

// The menu's clock loop rewrites the same digits until the second changes.
// It waits once a timer tick and only then (the pass that writes a new
// second's digits answers at once, the next waits), for as long as the
// screen has changed in the last second but at the second's turn; once it
// has not, the loop is idle and waits twice a second: at the second's last
// tick, and at its turn, which is when the digits change. A key ends that at once (the marker
// moves: a second of ticks again). The clock changes at the same moments
// either way: at each second's first tick.
TEST(StatusLine, TheMenuWaitsOnceATickUntilIdleThenTwiceASecond) {
  const std::uint64_t last_tick = static_cast<std::uint64_t>(machine::micros_of_tick(18));
  auto ticks = [](std::uint64_t from_us, std::uint64_t to_us) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t s = from_us / 1'000'000; s * 1'000'000 < to_us; ++s)
      for (int k = 0; k < 19; ++k) {
        std::uint64_t t = s * 1'000'000 + static_cast<std::uint64_t>(machine::micros_of_tick(k));
        if (t >= from_us && t < to_us) out.push_back(t);
      }
    return out;
  };
  auto join = [](std::vector<std::vector<std::uint64_t>> parts) {
    std::vector<std::uint64_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint64_t, machine::Key>> keys;   // after the Space that opens the menu
    std::vector<std::uint64_t> waits;                           // from 0.5 s on
    std::vector<std::pair<std::uint64_t, std::string>> clocks;  // each new clock, when first shown
  };
  const Case cases[] = {
      {"idle",
       {},
       join({ticks(500'000, 1'000'000),
             {1'000'000, 1'000'000 + last_tick, 2'000'000, 2'000'000 + last_tick, 3'000'000}}),
       {{0, " 9:05:07"}, {1'000'000, " 9:05:08"}, {2'000'000, " 9:05:09"}, {3'000'000, " 9:05:10"}}},
      // The key at 2.3 s moves the marker: from then the loop waits each
      // tick again, until the first tick a second on (3.33 s), whose wait
      // lasts to the next second's turn (past the end).
      {"a key while idle",
       {{2'300, kDown}},
       join({ticks(500'000, 1'000'000),
             {1'000'000, 1'000'000 + last_tick, 2'000'000, 2'300'000},
             ticks(2'300'001, 3'330'000)}),
       {{0, " 9:05:07"}, {1'000'000, " 9:05:08"}, {2'000'000, " 9:05:09"}, {3'000'000, " 9:05:10"}}},
  };
  for (const Case& c : cases) {
    TestMachine tm;  // starts on a second, on a tick
    tm.host.key_at(0, kSpace);
    for (const auto& [ms, key] : c.keys) tm.host.key_at(ms, key);
    tm.host.stop_at(3900);
    std::vector<std::uint64_t> waits;
    std::vector<std::pair<std::uint64_t, std::string>> clocks;
    tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) {
      if (t >= 500'000) waits.push_back(t);
      std::string clock = headless::text_at(vga, 2, 1, 8);
      if (clock.find(':') != std::string::npos && (clocks.empty() || clocks.back().second != clock))
        clocks.emplace_back(t, clock);
    };
    ASSERT_TRUE(tm.run(zelkview::main).script_ended) << c.name;
    EXPECT_EQ(waits, c.waits) << c.name;
    EXPECT_EQ(clocks, c.clocks) << c.name;
  }
}

TEST(StatusLine, TheNextKeyWritesTheNewDate) {
  TestMachine tm(machine::WallClock{1995, 12, 31, 23, 59, 58, 0});
  tm.host.key_at(0, kSpace);
  tm.host.key_at(3000, typed('x'));
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  // 1/1/1996 is shorter: the tail of the old date stays until MENU is copied.
  EXPECT_EQ(headless::text_at(tm.machine.vga, 13, 1, 10), "1/1/199695");
  EXPECT_EQ(headless::text_at(tm.machine.vga, 2, 1, 8), " 0:00:01");
}

TEST(StatusLine, NoClockOnTheTitle) {
  TestMachine tm;
  tm.host.stop_at(2000);
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  EXPECT_EQ(headless::text_at(tm.machine.vga, 30, 25, 23), "Press ENTER To Continue");
  EXPECT_TRUE(differences(tm.machine.vga, TITLE, 1, 24, false).empty()) << headless::dump_screen(tm.machine.vga);
}

}  // namespace
