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

// The menu's clock loop rewrites the same digits until the second changes:
// it waits once a timer tick, and only then, the new second's digits included
// (the pass that writes them answers at once, the next waits).
TEST(StatusLine, TheMenuWaitsOnceATimerTickAndNoMore) {
  TestMachine tm;  // starts on a second, on a tick
  tm.host.key_at(0, kSpace);
  tm.host.stop_at(4000);
  std::vector<std::uint64_t> waits;
  tm.host.on_frame = [&](const machine::VgaText&, std::uint64_t t) {
    if (t >= 1'000'000) waits.push_back(t);
  };
  ASSERT_TRUE(tm.run(zelkview::main).script_ended);
  std::vector<std::uint64_t> ticks;
  for (std::uint64_t s = 1; s < 4; ++s)
    for (int k = 0; k < 19; ++k)
      ticks.push_back(s * 1'000'000 + static_cast<std::uint64_t>(machine::micros_of_tick(k)));
  EXPECT_EQ(waits, ticks);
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
