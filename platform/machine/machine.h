// The emulated PC: one value that owns everything a DOS machine would, the
// VGA, the keyboard, conventional memory, the conio state and the console
// device with its ANSI driver. The console calls act on the machine that is
// running (see platform/runner/run_program.h); tests build machines of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/con/ansi_console.h"
#include "platform/dos/files/text_file.h"
#include "platform/machine/host.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/memory.h"
#include "platform/machine/trace.h"
#include "platform/machine/vga.h"

namespace platform {

// The console library's own state: the text window (1-based, inclusive
// screen coordinates) and the attribute that writes and clears use.
struct ConioState {
  int left = 1, top = 1, right = kColumns, bottom = kRows;
  std::uint8_t attribute = 0x07;
};

// Buffered line input keeps one fact between calls: that the end-of-file
// character has ended the input for good.
struct LineInputState {
  bool ended = false;
};

// The running program's data segment in conventional memory, filled from the
// bottom by data_segment_alloc.
struct DataSegment {
  static constexpr std::uint16_t kSegment = 0x1000;
  static constexpr std::uint32_t kSize = 0x10000;
  std::uint32_t used = 0;
};

class Machine {
 public:
  explicit Machine(Host& h) : host(h) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  VgaText vga;
  Keyboard keyboard;
  ConventionalMemory memory;
  ConioState conio;
  AnsiConsole console;
  LineInputState line_input;
  DataSegment data_segment;
  Trace* trace = nullptr;  // attached by the headless machine

  // The files the running program has open for writing (platform/dos/files/).
  std::vector<std::unique_ptr<dos::FILE>> open_files;

  // Said on standard error once the display is given back (the terminal
  // restored), in order: what a program could not tell on the screen.
  std::vector<std::string> messages_after_exit;

  std::uint64_t now_us() { return host.now_us(); }
};

}  // namespace platform
