// VIDBIOS at register level, through the video BIOS's trace.
#include "gen/vidbios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>

#include "platform/libc/console.h"
#include "tests/support/run_body.h"
#include "tests/support/test_machine.h"

using namespace platform;
using testing_support::run_body;

namespace {

// Runs the palette and video-mode routines inside an emulated program and checks them from two
// sides: the registers each one handed to the video BIOS, kept in the trace's bios_calls, and what
// the call left in the emulated DAC, screen or memory. Each test builds its own TestMachine, calls
// the routines through run_body and compares afterwards, so a call list or palette from one test
// cannot reach another. The first helper copies a packed colour's bits into an integer and keeps
// the low 18, three fields of six bits, so padding cannot disturb a comparison.
std::uint32_t low18(const pcolor& c) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &c, sizeof c < sizeof bits ? sizeof c : sizeof bits);
  return bits & 0x3FFFF;
}

TEST(Pcolor, FieldsArePackedFromTheLowestBit) {
  TestMachine tm;
  run_body(tm, [] { TexColor(1, 2, 3); });
  // Red fills bits 0-5, green 6-11 and blue 12-17: 1 + (2 << 6) + (3 << 12) = 1 + 128 + 12288 =
  // 0x3081.
  EXPECT_EQ(low18(p), 0x3081u);
}

TEST(TexColor, MakesOneCallOnRegisterSevenWithDhChCl) {
  TestMachine tm;
  run_body(tm, [] { TexColor(0, 0, 63); });
  EXPECT_EQ(p.RED, 0u);
  EXPECT_EQ(p.GREEN, 0u);
  EXPECT_EQ(p.BLUE, 63u);
  // An assertion rather than an expectation, because the next line indexes the first call and
  // would read past an empty list.
  ASSERT_EQ(tm.trace.bios_calls.size(), 1u);
  const machine::Regs& r = tm.trace.bios_calls[0];
  EXPECT_EQ(r.ax, 0x1010);
  EXPECT_EQ(r.bx, 7);
  EXPECT_EQ(r.dh(), 0);
  EXPECT_EQ(r.ch(), 0);
  EXPECT_EQ(r.cl(), 63);
}

TEST(TexColor, ComponentsAreCutToSixBits) {
  TestMachine tm;
  // Only the low six bits of a component survive: 64 becomes 0, 65 becomes 1, and -1, with all its
  // bits set, becomes 63.
  run_body(tm, [] { TexColor(64, 65, -1); });
  EXPECT_EQ(tm.machine.vga.dac[7], (machine::Rgb6{0, 1, 63}));
}

TEST(Color, IsTexColorForAnyRegisterAndSetPalletColorLeavesPAlone) {
  TestMachine tm;
  pcolor other{};
  other.RED = 1;
  other.GREEN = 2;
  other.BLUE = 3;
  // Starts outside 0-255, so the range check below fails unless the routine's result really
  // arrives.
  int al = -1;
  run_body(tm, [&] {
    Color(64, 65, -1, 7);
    Color(10, 20, 30, 5);
    al = SetPalletColor(other, 3);
  });
  EXPECT_EQ(tm.machine.vga.dac[7], (machine::Rgb6{0, 1, 63}));
  EXPECT_EQ(tm.machine.vga.dac[5], (machine::Rgb6{10, 20, 30}));
  EXPECT_EQ(tm.machine.vga.dac[3], (machine::Rgb6{1, 2, 3}));
  // The last Color call left 10, 20, 30 here. Had SetPalletColor stored its argument in p as well,
  // these would read 1, 2, 3.
  EXPECT_EQ(p.RED, 10u);
  EXPECT_EQ(p.GREEN, 20u);
  EXPECT_EQ(p.BLUE, 30u);
  EXPECT_GE(al, 0);
  EXPECT_LE(al, 255);
  EXPECT_EQ(tm.trace.bios_calls.back().bx, 3);
}

TEST(SetPalletColor, PassesTheRegisterNumberWhole) {
  TestMachine tm;
  run_body(tm, [] { SetPalletColor(pcolor{1, 1, 1}, 0x1234); });
  ASSERT_EQ(tm.trace.bios_calls.size(), 1u);
  // BX must carry all sixteen bits. Cutting the number to a byte in the routine would load the
  // same DAC entry, 34h, so only this line would notice.
  EXPECT_EQ(tm.trace.bios_calls[0].bx, 0x1234);
  EXPECT_EQ(tm.machine.vga.dac[0x34], (machine::Rgb6{1, 1, 1})) << "the DAC's index port takes the low byte";
}

// Each routine's registers, as the dispatcher received them.
struct CallCase {
  const char* name;
  void (*call)();
  std::uint16_t ax, bx, cx;
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

// The mode routines pass just the low byte of a mode, with AH zero: 103h arrives as AX 0003h, and
// 84 as 0054h, the same call CloseGraphDevice makes. A zero in the bx or cx column is checked too,
// so a routine that loads a register it has no use for fails its row.
const CallCase kCalls[] = {
    {"SetVideoMode(103h)", [] { SetVideoMode(0x103); }, 0x0003, 0, 0},
    {"SetVideoMode(84)", [] { SetVideoMode(84); }, 0x0054, 0, 0},
    {"CloseGraphDevice", [] { CloseGraphDevice(); }, 0x0054, 0, 0},
    {"GetVideoMode", [] { GetVideoMode(); }, 0x0F00, 0, 0},
    {"SetAllColor(0, 0x2000, 16)", [] { SetAllColor(0, 0x2000, 16); }, 0x1012, 0, 16},
    {"SetVideoRegA(0x105)", [] { SetVideoRegA(0x105); }, 0x007F, 0x0905, 0},
};

class RoutineRegisters : public testing::TestWithParam<CallCase> {};

TEST_P(RoutineRegisters, LoadExactlyTheirRegisters) {
  const CallCase& c = GetParam();
  TestMachine tm;
  run_body(tm, [&] { c.call(); });
  ASSERT_EQ(tm.trace.bios_calls.size(), 1u) << c.name;
  const machine::Regs& r = tm.trace.bios_calls[0];
  EXPECT_EQ(r.ax, c.ax) << c.name;
  EXPECT_EQ(r.bx, c.bx) << c.name;
  EXPECT_EQ(r.cx, c.cx) << c.name;
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, and the rows'
// names hold brackets and spaces. The index names the test and PrintTo supplies the readable form.
INSTANTIATE_TEST_SUITE_P(Vidbios, RoutineRegisters, testing::ValuesIn(kCalls),
                         [](const testing::TestParamInfo<CallCase>& info) { return std::to_string(info.index); });

TEST(GetVideoMode, ReportsTextModeThreeAndNoModeFiftyFourOnOurAdapter) {
  TestMachine tm;
  int before = -1, after = -1;
  run_body(tm, [&] {
    before = GetVideoMode();
    CloseGraphDevice();
    after = GetVideoMode();
  });
  EXPECT_EQ(before, 3);
  // Setting mode 54h through CloseGraphDevice leaves the adapter in mode 3, so the second reading
  // equals the first.
  EXPECT_EQ(after, 3);
}

TEST(SetVideoRegA, ReturnsOneForEveryMode) {
  TestMachine tm;
  bool all_one = true;
  machine::VgaText before = tm.machine.vga;
  run_body(tm, [&] {
    // The range takes in negative modes and modes that do not fit a byte. The && stops calling the
    // routine after a first result other than 1, which leaves all_one false.
    for (int mode = -300; mode <= 300; ++mode) all_one = all_one && SetVideoRegA(mode) == 1;
  });
  EXPECT_TRUE(all_one);
  EXPECT_TRUE(tm.machine.vga.same_cells_as(before));
  EXPECT_EQ(tm.machine.vga.dac, before.dac);
}

TEST(SetAllColor, LoadsRegistersZeroToFifteenSoOnlyColoursZeroToFiveAndSevenChange) {
  TestMachine tm;
  machine::VgaText before = tm.machine.vga;
  const std::uint16_t seg = 0x5000, off = 0x0123;
  // Sixteen registers of three bytes each, counting down from 63, so no two bytes are alike and a
  // swapped component or a shifted start shows. Register 0 gets 63, 62, 61 and register 15 gets
  // 18, 17, 16.
  for (std::uint32_t i = 0; i < 48; ++i) tm.machine.memory.write(seg, off + i, static_cast<std::uint8_t>(63 - i));
  int al = -1;
  run_body(tm, [&] { al = SetAllColor(off, seg, 16); });
  ASSERT_EQ(tm.trace.bios_calls.size(), 1u);
  EXPECT_EQ(tm.trace.bios_calls[0].es, seg);
  EXPECT_EQ(tm.trace.bios_calls[0].dx, off);
  EXPECT_GE(al, 0);
  EXPECT_LE(al, 255);
  for (int reg = 0; reg < 16; ++reg) {
    machine::Rgb6 want{static_cast<std::uint8_t>(63 - 3 * reg), static_cast<std::uint8_t>(62 - 3 * reg),
                       static_cast<std::uint8_t>(61 - 3 * reg)};
    EXPECT_EQ(tm.machine.vga.dac[static_cast<std::size_t>(reg)], want) << reg;
  }
  for (int colour = 0; colour < 16; ++colour) {
    // A colour reaches the DAC through its palette register. Colours 6 and 8 to 15 are shown
    // through DAC registers above 15, which this call does not load.
    bool changes = colour <= 5 || colour == 7;
    EXPECT_EQ(tm.machine.vga.shown(colour) != before.shown(colour), changes) << "colour " << colour;
  }
}

TEST(GetAllColor, FillsExactlyThreeBytesOfABufferInTheDataSegment) {
  TestMachine tm;
  tm.machine.vga.dac[7] = machine::Rgb6{11, 22, 33};
  std::uint8_t bytes[4] = {};
  int al = -1;
  std::uint16_t seg = 0, off = 0;
  run_body(tm, [&] {
    pcolor* buffer = libc::place_in_data_segment<pcolor>(2);
    auto* raw = reinterpret_cast<std::uint8_t*>(buffer);
    // A guard byte just past the one three-byte entry asked for. Room for two colours keeps it
    // inside the allocation.
    raw[3] = 0xEE;
    al = GetAllColor(7, 1, buffer);
    std::memcpy(bytes, raw, 4);
    seg = libc::FP_SEG(buffer);
    off = libc::FP_OFF(buffer);
  });
  EXPECT_EQ(bytes[0], 11);
  EXPECT_EQ(bytes[1], 22);
  EXPECT_EQ(bytes[2], 33);
  EXPECT_EQ(bytes[3], 0xEE);
  EXPECT_GE(al, 0);
  EXPECT_LE(al, 255);
  ASSERT_EQ(tm.trace.bios_calls.size(), 1u);
  const machine::Regs& r = tm.trace.bios_calls[0];
  EXPECT_EQ(r.ax, 0x1017);
  EXPECT_EQ(r.bx, 7);
  EXPECT_EQ(r.cx, 1);
  EXPECT_EQ(r.es, seg);
  EXPECT_EQ(r.dx, off);
  EXPECT_EQ(seg, libc::data_segment());
}

TEST(DataSegment, BuffersAreAlignedDistinctAndBounded) {
  TestMachine tm;
  // Pointers expected to end up null start as a non-null value, and those expected to be non-null
  // start as null, so an assignment that never happened cannot pass.
  void *a = nullptr, *b = nullptr, *too_big = reinterpret_cast<void*>(1), *rest = nullptr,
       *after = reinterpret_cast<void*>(1);
  run_body(tm, [&] {
    a = libc::data_segment_alloc(3);
    b = libc::data_segment_alloc(5);
    too_big = libc::data_segment_alloc(0x10001);
    // The requests of 3 and 5 bytes each use up one maximally aligned unit, so this size takes
    // exactly what is left of 64 KB. It also shows that the refused request before it used nothing
    // up, and the single byte after it must fail.
    rest = libc::data_segment_alloc(0x10000 - 2 * alignof(std::max_align_t));
    after = libc::data_segment_alloc(1);
  });
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(too_big, nullptr);
  EXPECT_NE(rest, nullptr);
  EXPECT_EQ(after, nullptr);
}

TEST(GetAllColor, AForeignBufferCannotMakeTheBiosWriteOutsideEmulatedMemory) {
  // A buffer that does not lie in the data segment still gets an offset;
  // the BIOS then writes emulated memory only, and the host buffer is untouched.
  TestMachine tm;
  pcolor on_host[4] = {};
  // 256 registers make 768 bytes, far more than the four colours on the host could hold.
  run_body(tm, [&] { GetAllColor(0, 256, on_host); });
  for (const pcolor& c : on_host) EXPECT_EQ(low18(c), 0u);
}

}  // namespace
