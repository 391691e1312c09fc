// The console driver on any bytes, split into writes at fuzzed places. After
// every write the cursor must be on the 80x25 screen; the screen at the end
// must be the one a single write of the bytes leaves; then ESC[H and
// one character must land in the top-left cell, which shows that no input
// leaves the driver stuck in a state that swallows what follows. A hang is
// caught by libFuzzer's timeout, a write outside the screen by ASan.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/dos/con/ansi_console.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One machine for all inputs (its megabyte of memory is costly to make);
  // each input starts from a fresh screen and driver.
  static headless::HeadlessHost host;
  static machine::Machine m(host);
  m.vga = machine::VgaText{};
  dos::AnsiConsole console;
  // The first byte chooses the length of the writes (1 to 256 bytes).
  std::size_t chunk = size > 0 ? std::size_t{data[0]} + 1 : 1;
  for (std::size_t at = size > 0 ? 1 : 0; at < size; at += chunk) {
    std::size_t n = size - at < chunk ? size - at : chunk;
    console.write(m, data + at, n);
    if (m.vga.cursor_col() < 0 || m.vga.cursor_col() >= machine::kColumns || m.vga.cursor_row() < 0 ||
        m.vga.cursor_row() >= machine::kRows)
      std::abort();
  }
  // However the bytes were cut into writes, the screen is the one that a
  // single write of them leaves (the driver draws the bytes it can in a loop
  // of its own and leaves the rest, and any sequence a write cuts, to its
  // parser: the two must agree).
  static machine::Machine whole_m(host);
  whole_m.vga = machine::VgaText{};
  dos::AnsiConsole whole;
  if (size > 1) whole.write(whole_m, data + 1, size - 1);
  if (!(whole_m.vga == m.vga) || whole.attribute() != console.attribute()) std::abort();
  console.write(m, "\x1b[HZ");
  if (m.vga.at(0, 0).ch != 'Z' || m.vga.cursor_row() != 0 || m.vga.cursor_col() != 1) std::abort();
  return 0;
}
