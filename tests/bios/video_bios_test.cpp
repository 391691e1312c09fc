// The video BIOS at register level.
#include "platform/bios/video_bios.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::bios;

namespace {

machine::Regs call(TestMachine& tm, machine::Regs r) {
  int10(tm.machine, r);
  return r;
}

TEST(VideoBios, SetOneDacRegisterTakesDhChClAndRecordsTheWrite) {
  TestMachine tm;
  machine::Regs r;
  r.ax = 0x1010;
  r.bx = 0x0107;  // only BL reaches the DAC's index port
  r.dx = 0x0500;  // DH red 5
  r.cx = 0x0A3F;  // CH green 10, CL blue 63
  machine::Regs out = call(tm, r);
  EXPECT_EQ(tm.machine.vga.dac[7], (machine::Rgb6{5, 10, 63}));
  ASSERT_EQ(tm.trace.dac_writes.size(), 1u);
  EXPECT_EQ(tm.trace.dac_writes[0].reg, 7);
  ASSERT_EQ(tm.trace.bios_calls.size(), 1u);
  EXPECT_EQ(tm.trace.bios_calls[0], r) << "the trace keeps the 16-bit registers whole";
  EXPECT_EQ(out.al(), 0x10);
}

// Setting one DAC register waits for the next vertical retrace of the frame
// clock and writes there: from the middle of a frame, from a frame's first
// microsecond (a retrace just passed is not waited for again) and from the
// last. The display is handed the screen before the write for the wait.
TEST(VideoBios, SetOneDacRegisterWritesAtTheNextRetrace) {
  using machine::kFrameMicros;
  for (std::uint64_t from_us : {std::uint64_t{0}, kFrameMicros / 2, 3 * kFrameMicros, 4 * kFrameMicros - 1}) {
    TestMachine tm;
    std::vector<std::pair<std::uint64_t, machine::Rgb6>> shown;
    tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t) { shown.emplace_back(t, vga.dac[7]); };
    if (from_us > 0) {
      tm.host.key_at_us(from_us, machine::Key{' ', 0x39});
      tm.machine.wait_for_key();
    }
    ASSERT_EQ(tm.host.now_us(), from_us);
    shown.clear();
    const machine::Rgb6 before = tm.machine.vga.dac[7];
    machine::Regs r;
    r.ax = 0x1010;
    r.bx = 7;
    r.cx = 0x003F;
    call(tm, r);
    const std::uint64_t retrace = machine::frame_start(machine::frame_at(from_us) + 1);
    EXPECT_EQ(tm.host.now_us(), retrace) << "from " << from_us << " us";
    ASSERT_EQ(tm.trace.dac_writes.size(), 1u);
    EXPECT_EQ(tm.trace.dac_writes[0].t_us, retrace);
    EXPECT_EQ(shown, (std::vector<std::pair<std::uint64_t, machine::Rgb6>>{{from_us, before}}));
    call(tm, r);
    EXPECT_EQ(tm.host.now_us(), retrace + kFrameMicros) << "the next write, in the next frame";
  }
}

// The other calls take no time, the block write and the mode set among them.
TEST(VideoBios, EveryOtherCallTakesNoTime) {
  TestMachine tm;
  for (std::uint16_t ax : {0x0003, 0x0100, 0x0200, 0x0300, 0x0600, 0x0F00, 0x1012, 0x1015, 0x1017, 0x1003}) {
    machine::Regs r;
    r.ax = ax;
    r.cx = 1;
    call(tm, r);
    EXPECT_EQ(tm.host.now_us(), 0u) << std::hex << ax;
  }
  EXPECT_EQ(tm.trace.dac_writes.size(), 1u) << "the block of one";
}

TEST(VideoBios, ComponentsKeepTheirLowSixBits) {
  TestMachine tm;
  machine::Regs r;
  r.ax = 0x1010;
  r.bx = 3;
  r.dx = 0x4000;  // 64 -> 0
  r.cx = 0x41FF;  // 65 -> 1, 255 -> 63
  call(tm, r);
  EXPECT_EQ(tm.machine.vga.dac[3], (machine::Rgb6{0, 1, 63}));
}

TEST(VideoBios, VideoStateReportsModeColumnsAndPage) {
  TestMachine tm;
  machine::Regs r;
  r.ax = 0x0F00;
  r.bx = 0x0700;
  machine::Regs out = call(tm, r);
  EXPECT_EQ(out.al(), 0x03);
  EXPECT_EQ(out.ah(), 80);
  EXPECT_EQ(out.bh(), 0);
}

TEST(VideoBios, SetModeThreeResetsAndModesNotOnTheAdapterChangeNothing) {
  struct Case {
    std::uint16_t ax, bx;
    bool resets;
  };
  const Case cases[] = {
      {0x0003, 0, true},
      {0x0054, 0, false},
      {0x007F, 0x0900, false},
      {0x0013, 0, false},
  };
  for (const Case& c : cases) {
    TestMachine tm;
    tm.machine.vga.dac[7] = machine::Rgb6{0, 0, 1};
    tm.machine.vga.at(3, 3) = machine::Cell{'Z', 0x1E};
    tm.machine.vga.cursor_shape = machine::kCursorHidden;
    machine::Regs r;
    r.ax = c.ax;
    r.bx = c.bx;
    machine::Regs out = call(tm, r);
    EXPECT_EQ(out.ax, c.ax) << "AL is left as passed";
    EXPECT_EQ(tm.machine.vga.dac[7] == (machine::Rgb6{42, 42, 42}), c.resets) << std::hex << c.ax;
    EXPECT_EQ(tm.machine.vga.at(3, 3).ch == 0x20, c.resets) << std::hex << c.ax;
    EXPECT_EQ(tm.machine.vga.mode, 3);
    machine::Regs state;
    state.ax = 0x0F00;
    EXPECT_EQ(call(tm, state).al(), 3);
  }
}

TEST(VideoBios, ModeSetWithBitSevenKeepsTheScreenAndTheVideoStateEchoesTheBit) {
  TestMachine tm;
  tm.machine.vga.at(3, 3) = machine::Cell{'Z', 0x1E};
  tm.machine.vga.dac[7] = machine::Rgb6{0, 0, 1};
  tm.machine.memory.write(0x40, 0x87, 0x60);  // the adapter's own bits of the byte
  machine::Regs r;
  r.ax = 0x0083;
  call(tm, r);
  EXPECT_EQ(tm.machine.vga.at(3, 3), (machine::Cell{'Z', 0x1E}));
  EXPECT_EQ(tm.machine.vga.dac[7], (machine::Rgb6{42, 42, 42}));
  EXPECT_EQ(tm.machine.memory.read(0x40, 0x87), 0xE0) << "the flag kept in the BIOS data";
  machine::Regs state;
  state.ax = 0x0F00;
  EXPECT_EQ(call(tm, state).ax, 0x5083) << "80 columns, mode 3 set without clearing";
  // The next set that clears takes the flag back; one not on the adapter
  // leaves it as it was.
  r.ax = 0x0054;
  call(tm, r);
  EXPECT_EQ(call(tm, state).al(), 0x83);
  r.ax = 0x0003;
  call(tm, r);
  EXPECT_EQ(call(tm, state).al(), 0x03);
  EXPECT_EQ(tm.machine.memory.read(0x40, 0x87), 0x60);
}

TEST(VideoBios, BlocksMoveBetweenDacAndConventionalMemory) {
  TestMachine tm;
  const std::uint16_t seg = 0x2000, off = 0x0010;
  for (int i = 0; i < 48; ++i)
    tm.machine.memory.write(seg, off + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i));
  machine::Regs set;
  set.ax = 0x1012;
  set.bx = 0;
  set.cx = 16;
  set.es = seg;
  set.dx = off;
  call(tm, set);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(tm.machine.vga.dac[static_cast<std::size_t>(i)],
              (machine::Rgb6{static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(3 * i + 1),
                             static_cast<std::uint8_t>(3 * i + 2)}));
  EXPECT_EQ(tm.machine.vga.dac[16], (machine::Rgb6{0x00, 0x15, 0x00}));  // as the mode set left it
  EXPECT_EQ(tm.trace.dac_writes.size(), 16u);

  machine::Regs get;
  get.ax = 0x1017;
  get.bx = 7;
  get.cx = 1;
  get.es = 0x3000;
  get.dx = 0;
  tm.machine.memory.write(0x3000, 3, 0xEE);
  call(tm, get);
  EXPECT_EQ(tm.machine.memory.read(0x3000, 0), 21);
  EXPECT_EQ(tm.machine.memory.read(0x3000, 1), 22);
  EXPECT_EQ(tm.machine.memory.read(0x3000, 2), 23);
  EXPECT_EQ(tm.machine.memory.read(0x3000, 3), 0xEE);
}

TEST(VideoBios, ABlockWrapsAtTheDacsEndAndAtTheEndOfMemory) {
  TestMachine tm;
  // Two registers from 255: the DAC index wraps to 0. The table starts 3
  // bytes before the end of memory: its second entry wraps to address 0.
  tm.machine.memory.write(0xFFFF, 0x0D, 1);
  tm.machine.memory.write(0xFFFF, 0x0E, 2);
  tm.machine.memory.write(0xFFFF, 0x0F, 3);
  tm.machine.memory.write(0, 0, 4);
  tm.machine.memory.write(0, 1, 5);
  tm.machine.memory.write(0, 2, 6);
  machine::Regs r;
  r.ax = 0x1012;
  r.bx = 255;
  r.cx = 2;
  r.es = 0xFFFF;
  r.dx = 0x000D;
  call(tm, r);
  EXPECT_EQ(tm.machine.vga.dac[255], (machine::Rgb6{1, 2, 3}));
  EXPECT_EQ(tm.machine.vga.dac[0], (machine::Rgb6{4, 5, 6}));
}

TEST(VideoBios, UnknownCallsAreRecordedAndChangeNothing) {
  TestMachine tm;
  machine::VgaText before = tm.machine.vga;
  for (std::uint16_t ax : {0x1003, 0x1100, 0x4F02, 0x1A00}) {
    machine::Regs r;
    r.ax = ax;
    machine::Regs out = call(tm, r);
    EXPECT_EQ(out, r);
  }
  EXPECT_EQ(tm.trace.bios_calls.size(), 4u);
  EXPECT_TRUE(tm.machine.vga.same_cells_as(before));
  EXPECT_EQ(tm.machine.vga.dac, before.dac);
}

}  // namespace
