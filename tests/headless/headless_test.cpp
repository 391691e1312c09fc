// The headless machine itself: its clock, its script and its screen dump.
#include <gtest/gtest.h>

#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "platform/machine/bios_timer.h"
#include "tests/support/run_body.h"
#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::headless;
using testing_support::run_body;

namespace {

// Checks that virtual time moves only as the script and the program's waits require. Each test of
// the machine scripts keys or a stop time in milliseconds, runs a small body that calls getch,
// kbhit or delay, and then compares the machine's clock, which counts microseconds. A wait that
// the script can no longer satisfy ends the run from inside the call, so a body may loop for ever.
// The last test needs no program: it draws on a bare screen and reads its text dump.
TEST(Headless, GetchMovesTheClockToTheNextKey) {
  TestMachine tm;
  tm.host.key_at(2500, machine::Key{'x', 0});
  std::uint64_t t = 0;
  run_body(tm, [&] {
    libc::getch();
    t = dos::current_machine().now_us();
  });
  EXPECT_EQ(t, 2'500'000u);
}

TEST(Headless, KbhitAdvancesToTheNextTimerTickAndStopsAtTheKey) {
  TestMachine tm;  // starts on a second, on a tick
  tm.host.key_at(200, machine::Key{'x', 0});
  std::vector<std::uint64_t> times;
  run_body(tm, [&] {
    while (!libc::kbhit()) times.push_back(dos::current_machine().now_us());
  });
  std::vector<std::uint64_t> ticks;
  // Ticks come about 55 ms apart, so three of them, near 55, 110 and 165 ms, fall before the key
  // at 200 ms. The fourth kbhit stops at the key and returns non-zero, so its time is not
  // recorded.
  for (int k = 1; machine::micros_of_tick(k) < 200'000; ++k)
    ticks.push_back(static_cast<std::uint64_t>(machine::micros_of_tick(k)));
  EXPECT_EQ(times, ticks);
  EXPECT_EQ(tm.machine.now_us(), 200'000u) << "the key ends the wait before the next tick";
}

TEST(Headless, TheRunEndsWhenTheProgramWaitsWithNoKeyLeft) {
  TestMachine tm;
  tm.host.key_at(0, machine::Key{'a', 0});
  int reads = 0;
  RunResult r = run_body(tm, [&] {
    for (;;) {
      libc::getch();
      ++reads;
    }
  });
  EXPECT_TRUE(r.script_ended);
  EXPECT_FALSE(r.exit_status.has_value());
  // The second getch never returns, so the counter stays at 1, and as the body did not finish
  // there is no exit status.
  EXPECT_EQ(reads, 1);
}

TEST(Headless, StopTimeEndsAPollingLoop) {
  TestMachine tm;
  tm.host.stop_at(3000);
  RunResult r = run_body(tm, [&] {
    while (!libc::kbhit()) {
    }
  });
  EXPECT_TRUE(r.script_ended);
  EXPECT_EQ(tm.machine.now_us(), 3'000'000u);
}

TEST(Headless, FramesAreShownEachTimeTheProgramWaits) {
  TestMachine tm;
  tm.host.key_at(5000, machine::Key{'a', 0});
  std::vector<std::uint64_t> frames;
  tm.host.on_frame = [&](const machine::VgaText&, std::uint64_t t) { frames.push_back(t); };
  run_body(tm, [&] {
    libc::delay(1000);
    libc::getch();
  });
  // One frame at 0 when delay begins and one at 1 s when getch begins to wait. The key's arrival
  // at 5 s adds none, because the body ends without waiting again.
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1'000'000}));
}

TEST(ScreenDump, ShowsGlyphsAttributesAndCursor) {
  machine::VgaText vga;
  vga.at(0, 0) = machine::Cell{0xDB, 0x1E};
  vga.at(1, 0) = machine::Cell{0x01, 0x07};
  vga.move_cursor(4, 2);
  std::string dump = dump_screen(vga);
  // Seven bytes: the border's one, then three UTF-8 bytes for each of the two glyphs.
  EXPECT_EQ(dump.substr(0, 7), "|\u2588\u263A");
  // Attributes are dumped as two hex digits a cell, so the row starts with 1E for the changed cell
  // and goes on with 07.
  EXPECT_NE(dump.find("\n1E07070707"), std::string::npos);
  // move_cursor counts from 0 and the dump from 1, so (4, 2) is told as (5, 3).
  EXPECT_NE(dump.find("cursor (5, 3)"), std::string::npos);
}

}  // namespace
