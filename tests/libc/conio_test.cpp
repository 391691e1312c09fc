// The console calls on the headless machine: windows, cursor moves, writes,
// clears, colours, keys and the start-up attribute.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "platform/machine/bios_timer.h"
#include "tests/support/run_body.h"
#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::libc;

namespace {

using testing_support::run_body;

struct GotoCase {
  int win_left, win_top, win_right, win_bottom;
  int x, y;
  int want_col, want_row;  // 1-based screen cell; the cursor stays where window() put it when ignored
};

void PrintTo(const GotoCase& c, std::ostream* os) {
  *os << "window (" << c.win_left << "," << c.win_top << ")-(" << c.win_right << "," << c.win_bottom << ") gotoxy("
      << c.x << "," << c.y << ")";
}

class GotoxyInWindow : public testing::TestWithParam<GotoCase> {};

TEST_P(GotoxyInWindow, LandsOnScreenCellOrIsIgnored) {
  const GotoCase c = GetParam();
  TestMachine tm;
  run_body(tm, [&] {
    libc::window(c.win_left, c.win_top, c.win_right, c.win_bottom);
    libc::gotoxy(c.x, c.y);
  });
  EXPECT_EQ(tm.machine.vga.cursor_col() + 1, c.want_col);
  EXPECT_EQ(tm.machine.vga.cursor_row() + 1, c.want_row);
}

INSTANTIATE_TEST_SUITE_P(Cases, GotoxyInWindow,
                         testing::Values(GotoCase{1, 25, 79, 25, 34, 1, 34, 25},  // the pause's cursor
                                         GotoCase{1, 25, 79, 25, 80, 1, 1, 25},   // past the window's right edge
                                         GotoCase{1, 25, 79, 25, 34, 2, 1, 25},   // below the one-row window
                                         GotoCase{1, 25, 79, 25, 0, 1, 1, 25},    // column 0
                                         GotoCase{1, 1, 80, 25, 80, 25, 80, 25},  // the last cell
                                         GotoCase{10, 5, 20, 8, 11, 4, 20, 8},    // a window's last cell
                                         GotoCase{10, 5, 20, 8, 12, 1, 10, 5}));

TEST(Window, InvalidRectangleIsIgnored) {
  TestMachine tm;
  run_body(tm, [] {
    libc::window(1, 25, 79, 25);
    libc::window(0, 1, 80, 25);
    libc::window(1, 1, 81, 25);
    libc::window(5, 5, 4, 5);
  });
  ASSERT_EQ(tm.trace.windows.size(), 1u);
  EXPECT_EQ(tm.process().conio.left, 1);
  EXPECT_EQ(tm.process().conio.top, 25);
  EXPECT_EQ(tm.process().conio.right, 79);
}

TEST(Cprintf, CarriageReturnGoesToTheWindowsFirstColumn) {
  TestMachine tm;
  run_body(tm, [] {
    libc::window(5, 3, 40, 10);
    libc::gotoxy(10, 2);
    libc::cprintf("ab\rX");
  });
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 14, 4, 2), "ab");
  EXPECT_EQ(headless::cell_at(vga, 5, 4).ch, 'X');
  EXPECT_EQ(vga.cursor_col() + 1, 6);
  EXPECT_EQ(vga.cursor_row() + 1, 4);
}

TEST(Cprintf, WritesFormattedTextInTheCurrentAttribute) {
  TestMachine tm;
  run_body(tm, [] {
    libc::textcolor(7);
    libc::textbackground(0);
    libc::gotoxy(2, 1);
    libc::cprintf("%2d:%02d:%02d\r", 9, 5, 7);
  });
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 2, 1, 8), " 9:05:07");
  for (int col = 2; col <= 9; ++col) EXPECT_EQ(headless::cell_at(vga, col, 1).attr, 0x07);
  EXPECT_EQ(vga.cursor_col(), 0);
  EXPECT_EQ(vga.cursor_row(), 0);
}

TEST(Cprintf, WrapsAndScrollsInsideTheWindowOnly) {
  TestMachine tm;
  std::string long_text(30, 'x');
  run_body(tm, [&] {
    libc::textcolor(14);
    libc::window(1, 25, 10, 25);
    libc::cprintf("%s", long_text.c_str());
  });
  const machine::VgaText& vga = tm.machine.vga;
  // Nothing outside the one-row window was written, and the cursor stayed in it.
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(headless::cell_at(vga, col, row), (machine::Cell{0x20, 0x07})) << col << "," << row;
  for (int col = 11; col <= 80; ++col) EXPECT_EQ(headless::cell_at(vga, col, 25), (machine::Cell{0x20, 0x07}));
  EXPECT_EQ(vga.cursor_row(), 24);
  EXPECT_LE(vga.cursor_col(), 9);
}

TEST(Clrscr, FillsTheWindowWithTheCurrentAttribute) {
  TestMachine tm;
  run_body(tm, [] {
    libc::textcolor(15);
    libc::textbackground(1);
    libc::window(3, 2, 6, 4);
    libc::clrscr();
  });
  const machine::VgaText& vga = tm.machine.vga;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      bool inside = col >= 3 && col <= 6 && row >= 2 && row <= 4;
      EXPECT_EQ(headless::cell_at(vga, col, row).attr, inside ? 0x1F : 0x07) << col << "," << row;
    }
  EXPECT_EQ(vga.cursor_col() + 1, 3);
  EXPECT_EQ(vga.cursor_row() + 1, 2);
}

TEST(Colours, TextcolorClearsBlinkAndKeepsBackground) {
  TestMachine tm;
  std::uint8_t after_color = 0, after_background = 0, after_blink = 0;
  run_body(tm, [&] {
    libc::textbackground(3);
    libc::textcolor(12);
    after_color = dos::current_process().conio.attribute;
    libc::textbackground(9);  // only 0-7: 9 is 1
    after_background = dos::current_process().conio.attribute;
    libc::textcolor(4 + 128);
    after_blink = dos::current_process().conio.attribute;
  });
  EXPECT_EQ(after_color, 0x3C);
  EXPECT_EQ(after_background, 0x1C);
  EXPECT_EQ(after_blink, 0x94);
}

TEST(StartUp, AttributeIsTheCellUnderTheCursorWithoutBlink) {
  TestMachine tm;
  tm.machine.vga.move_cursor(4, 2);
  tm.machine.vga.at(4, 2).attr = 0x9E;
  std::uint8_t seen = 0;
  run_body(tm, [&] { seen = dos::current_process().conio.attribute; });
  EXPECT_EQ(seen, 0x1E);
}

TEST(Puttext, CopiesTheImageAndKeepsCursorAndAttribute) {
  static constexpr ScreenImage image = [] {
    ScreenImage s{};
    for (int i = 0; i < 2000; ++i) {
      s.bytes[2 * i] = static_cast<unsigned char>(i);
      s.bytes[2 * i + 1] = static_cast<unsigned char>(i >> 3);
    }
    return s;
  }();
  TestMachine tm;
  int ok = 0, off_screen = 1;
  run_body(tm, [&] {
    libc::gotoxy(7, 8);
    ok = libc::puttext(1, 1, 80, 25, image);
    off_screen = libc::puttext(1, 1, 81, 25, image);
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(off_screen, 0);
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(tm.machine.vga.cell(static_cast<std::size_t>(i)),
              (machine::Cell{image.bytes[2 * i], image.bytes[2 * i + 1]}));
  EXPECT_EQ(tm.machine.vga.cursor_col() + 1, 7);
  EXPECT_EQ(tm.machine.vga.cursor_row() + 1, 8);
}

TEST(Keys, ExtendedKeyGivesZeroThenScanCodeAndKbhitSeesThePendingByte) {
  TestMachine tm;
  tm.host.key_at(0, machine::Key{0, 0x48});
  int first = -1, between = -1, second = -1, after = -1;
  run_body(tm, [&] {
    first = libc::getch();
    between = libc::kbhit();
    second = libc::getch();
    after = libc::kbhit();
  });
  EXPECT_EQ(first, 0);
  EXPECT_NE(between, 0);
  EXPECT_EQ(second, 0x48);
  EXPECT_EQ(after, -1) << "the script had no key left, so kbhit ends the run";
}

TEST(Keys, KbhitConsumesNothingAndDelayKeepsTypedKeys) {
  TestMachine tm;
  tm.host.key_at(100, machine::Key{'a', 0x1E});
  tm.host.key_at(200, machine::Key{'b', 0x30});
  int hit = 0, a = 0, b = 0;
  std::uint64_t t_after_delay = 0;
  run_body(tm, [&] {
    libc::delay(1000);
    t_after_delay = dos::current_machine().now_us();
    hit = libc::kbhit();
    a = libc::getch();
    b = libc::getch();
  });
  EXPECT_EQ(t_after_delay, 1'000'000u);
  EXPECT_NE(hit, 0);
  EXPECT_EQ(a, 'a');
  EXPECT_EQ(b, 'b');
}

TEST(Exit, StatusIsTheLowEightBits) {
  TestMachine tm;
  RunResult r = tm.run([]() -> int {
    libc::exit(0x1FE);
    return 7;
  });
  EXPECT_EQ(r.exit_status, 0xFE);
  EXPECT_EQ(tm.trace.exit_status, 0xFE);
  TestMachine tm2;
  EXPECT_EQ(tm2.run([]() -> int { return 1; }).exit_status, 1);
}

TEST(Toupper, OnlyLowerCaseLettersChange) {
  for (int c = 0; c < 256; ++c) {
    int want = c >= 'a' && c <= 'z' ? c - 32 : c;
    EXPECT_EQ(libc::toupper(c), want) << c;
  }
}

TEST(Clock, TimeAndDateAreThoseOfTheLatestTick) {
  // 23:59:59.5: the latest tick is the ninth of the second, at 494329 us.
  TestMachine tm(machine::WallClock{1995, 12, 31, 23, 59, 59, 500'000});
  struct libc::time before {
  }, after{};
  struct libc::date d_before {
  }, d_after{};
  run_body(tm, [&] {
    libc::gettime(&before);
    libc::getdate(&d_before);
    libc::delay(700);  // 00:00:00.2 of the next year: its third tick, at 164777 us
    libc::gettime(&after);
    libc::getdate(&d_after);
  });
  EXPECT_EQ(before.ti_hour, 23);
  EXPECT_EQ(before.ti_min, 59);
  EXPECT_EQ(before.ti_sec, 59);
  EXPECT_EQ(before.ti_hund, 49);
  EXPECT_EQ(d_before.da_year, 1995);
  EXPECT_EQ(after.ti_hour, 0);
  EXPECT_EQ(after.ti_min, 0);
  EXPECT_EQ(after.ti_sec, 0);
  EXPECT_EQ(after.ti_hund, 16);
  EXPECT_EQ(d_after.da_year, 1996);
  EXPECT_EQ(d_after.da_mon, 1);
  EXPECT_EQ(d_after.da_day, 1);
}

// A program that polls kbhit and reads the time, as the viewer's clock does
// but writing nothing, for three virtual seconds from a moment between two
// ticks. It wakes at each tick and sees the time change only there; after a
// whole second of that with the screen unchanged it is idle, and its polls
// wake at each second's last tick and at its turn, where the time it reads
// changes next.
TEST(Clock, APollingLoopWakesAtEachTickUntilIdleThenTwiceASecond) {
  TestMachine tm(machine::WallClock{1995, 1, 5, 9, 5, 7, 30'000});
  tm.host.stop_at(3000);
  struct Read {
    std::uint64_t t_us;
    int second, hund;
  };
  std::vector<Read> reads;
  run_body(tm, [&] {
    for (;;) {
      for (int again = 0; again < 3; ++again) {  // every read between two ticks is the same
        struct libc::time t {};
        libc::gettime(&t);
        reads.push_back({dos::current_machine().now_us(), t.ti_sec, t.ti_hund});
      }
      if (libc::kbhit()) break;
    }
  });
  // The passes' wall-clock times: the start, every tick to the first a second
  // after it (8.055 s), then each second's last tick and its turn.
  std::vector<std::uint64_t> want{30'000};
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 19; ++k) {
      std::uint64_t t =
          static_cast<std::uint64_t>(s) * 1'000'000 + static_cast<std::uint64_t>(machine::micros_of_tick(k));
      if (t > 30'000 && t <= 1'054'926) want.push_back(t);
    }
  for (std::uint64_t s : {1'000'000, 2'000'000}) {
    want.push_back(s + static_cast<std::uint64_t>(machine::micros_of_tick(18)));
    want.push_back(s + 1'000'000);
  }
  std::vector<std::uint64_t> passes;
  for (std::size_t i = 0; i < reads.size(); i += 3) {
    const Read& r = reads[i];
    EXPECT_EQ(reads[i + 1].hund, r.hund);
    EXPECT_EQ(reads[i + 2].hund, r.hund);
    // The wall clock at this pass, and the tick it reads.
    std::uint64_t wall_us = 30'000 + r.t_us;
    passes.push_back(wall_us);
    int us_in_second = static_cast<int>(wall_us % 1'000'000);
    EXPECT_EQ(r.second, static_cast<int>(7 + wall_us / 1'000'000)) << "the second changes at its tick";
    EXPECT_EQ(r.hund, machine::micros_of_tick(machine::tick_in_second(us_in_second)) / 10'000);
    if (i > 0) {
      EXPECT_NE(r.second * 100 + r.hund, reads[i - 3].second * 100 + reads[i - 3].hund) << "a new time at each pass";
    }
  }
  EXPECT_EQ(passes, want);
}

// A polling loop that draws something new at every tick (an animation, a
// clock with hundredths) is never idle: it wakes at each of them.
TEST(Clock, APollingLoopThatDrawsAtEveryTickIsNeverIdle) {
  TestMachine tm;  // on a second, on a tick
  tm.host.stop_at(3000);
  std::vector<std::uint64_t> passes;
  run_body(tm, [&] {
    int drawn = -1;
    for (;;) {
      struct libc::time t {};
      libc::gettime(&t);
      if (t.ti_hund != drawn) {
        drawn = t.ti_hund;
        dos::current_machine().vga.at(0, 0).ch = static_cast<std::uint8_t>('0' + drawn % 10);
        passes.push_back(dos::current_machine().now_us());
      }
      if (libc::kbhit()) break;
    }
  });
  std::vector<std::uint64_t> ticks;
  for (std::uint64_t s = 0; s < 3; ++s)
    for (int k = 0; k < 19; ++k)
      ticks.push_back(s * 1'000'000 + static_cast<std::uint64_t>(machine::micros_of_tick(k)));
  EXPECT_EQ(passes, ticks);
}

// kbhit with no key idles to the next tick only when the screen stands as the
// display last had it; after a change the display could show, it answers at
// once and takes no time, and the poll after that idles again.
TEST(Kbhit, AnswersAtOnceAfterAChangeTheDisplayCouldShowAndIdlesOtherwise) {
  struct Case {
    const char* change;
    void (*make)(machine::Machine&);
    bool at_once;
  };
  const Case cases[] = {
      {"nothing", [](machine::Machine&) {}, false},
      {"a cell", [](machine::Machine& m) { m.vga.at(5, 5).ch = 'x'; }, true},
      {"an attribute", [](machine::Machine& m) { m.vga.at(5, 5).attr = 0x1E; }, true},
      {"the cursor", [](machine::Machine& m) { m.vga.move_cursor(9, 0); }, true},
      {"its shape", [](machine::Machine& m) { m.vga.cursor_shape = machine::kCursorHidden; }, true},
      {"a palette register", [](machine::Machine& m) { m.vga.palette[7] = 56; }, true},
      {"the DAC",
       [](machine::Machine& m) {
         m.vga.dac[7] = machine::Rgb6{0, 0, 1};
       },
       true},
      {"a cell and back: no display could see it",
       [](machine::Machine& m) {
         m.vga.at(5, 5).ch = 'x';
         m.vga.at(5, 5).ch = ' ';
       },
       false},
  };
  for (const Case& c : cases) {
    TestMachine tm;
    tm.host.stop_at(1000);
    std::vector<std::uint64_t> times;
    run_body(tm, [&] {
      machine::Machine& m = dos::current_machine();
      libc::delay(10);  // the display has the screen
      c.make(m);
      libc::kbhit();
      times.push_back(m.now_us());
      libc::kbhit();
      times.push_back(m.now_us());
    });
    const std::uint64_t tick = static_cast<std::uint64_t>(machine::micros_of_tick(1));
    const std::uint64_t second_tick = static_cast<std::uint64_t>(machine::micros_of_tick(2));
    EXPECT_EQ(times,
              (c.at_once ? std::vector<std::uint64_t>{10'000, tick} : std::vector<std::uint64_t>{tick, second_tick}))
        << c.change;
  }
}

// A program that changes the screen between all its polls is answered at
// once for a run of them, then still gives the display its turn: the clock
// moves on, and the script's stop time ends the loop.
TEST(Kbhit, AProgramThatNeverStopsChangingTheScreenStillLetsTheClockMove) {
  TestMachine tm;
  tm.host.stop_at(200);
  std::vector<std::uint64_t> idled_at;
  int passes = 0;
  RunResult r = run_body(tm, [&] {
    for (std::uint64_t before = 0;; before = dos::current_machine().now_us(), ++passes) {
      libc::gotoxy(1 + passes % 80, 1);
      if (libc::kbhit()) break;
      if (dos::current_machine().now_us() != before) idled_at.push_back(dos::current_machine().now_us());
    }
  });
  EXPECT_TRUE(r.script_ended);
  ASSERT_EQ(idled_at.size(), 3u) << "each tick before the stop";
  EXPECT_EQ(idled_at[0], static_cast<std::uint64_t>(machine::micros_of_tick(1)));
  EXPECT_EQ(passes, 3 * 1001) << "a thousand answers at once, then an idle, each tick";
}

}  // namespace
