// One run of a program under DOS: what DOS and the C library keep for it (the
// console library's window and colour, the line input, the data segment, the
// open files, the console device), made fresh for each run. The hardware
// (platform/machine/) outlives it; a second run on the same machine starts
// from the screen the first one left, as DOS did.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/con/ansi_console.h"
#include "platform/dos/files/folder.h"
#include "platform/dos/files/piped_lines.h"
#include "platform/dos/files/text_file.h"
#include "platform/machine/machine.h"

namespace platform::dos {

// The console library's own state: the text window (1-based, inclusive
// screen coordinates) and the attribute that writes and clears use.
struct ConioState {
  int left = 1, top = 1, right = machine::kColumns, bottom = machine::kRows;
  std::uint8_t attribute = 0x07;
};

// Buffered line input keeps between calls that the end-of-file character
// has ended the input for good, the template (the line last typed, which the
// editing keys copy from), and the piped lines read but not yet taken.
struct LineInputState {
  bool ended = false;
  std::string template_line;
  std::optional<PipedLines> piped;
};

// The running program's data segment in conventional memory, filled from the
// bottom by data_segment_alloc.
struct DataSegment {
  static constexpr std::uint16_t kSegment = 0x1000;
  static constexpr std::uint32_t kSize = 0x10000;
  std::uint32_t used = 0;
};

// How a run is set up from outside the program: by the binaries' options,
// and by where standard input comes from.
struct RunSettings {
  // TYPE's bytes come as a modem line of this many bits a second brings
  // them, ten bits a character (start, eight data, stop): the pace at which
  // an animated piece was drawn. 0: as fast as the machine goes.
  std::uint32_t baud = 0;
  // A pipe or file that line input takes its lines from instead of the
  // keys, so that answers can be piped in; -1: the keys.
  int standard_input = -1;
  // The folder TYPE reads from: a pack's zip archive, or (null) the current
  // directory. A display may put another in while the program runs (a pack
  // given to it); the next TYPE reads from that one.
  std::shared_ptr<Folder> pack;
  // How a program that reads packs (the viewer) opens a zip given to the
  // display, which is then taken as the pack; null for a program that reads
  // none. Given by the program's start, so that only a program that reads
  // packs carries the zip reader.
  using PackOpener = std::shared_ptr<Folder> (*)(const std::string& path, std::string& error);
  PackOpener open_pack = nullptr;
};

class Process {
 public:
  // The conio state starts as DOS left it: the whole screen as the window,
  // the attribute of the cell under the cursor with the blink bit cleared.
  explicit Process(machine::Machine& m);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  machine::Machine& machine;
  ConioState conio;
  LineInputState line_input;
  DataSegment data_segment;
  AnsiConsole console;
  RunSettings settings;

  // The folder TYPE reads from: the settings' pack, else the current directory.
  std::shared_ptr<Folder> folder() const;

  // The files the program has open for writing (platform/dos/files/).
  std::vector<std::unique_ptr<dos::FILE>> open_files;

  // Said on standard error once the display is given back (the terminal
  // restored), in order: what the program could not tell on the screen.
  std::vector<std::string> messages_after_exit;

 private:
  std::shared_ptr<Folder> current_directory_;
};

// Thrown by libc::exit and caught by run_program, so that the program's stack
// unwinds and the display is restored on the way out.
struct ProgramExit {
  int status;
};

// The process the console calls act on, and its machine. Only valid while a
// RunningProcess is in scope (inside run_program).
Process& current_process();
machine::Machine& current_machine();

// Makes `p` the running process for a scope, restoring the one before.
class RunningProcess {
 public:
  explicit RunningProcess(Process& p);
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

 private:
  Process* previous_;
};

}  // namespace platform::dos
