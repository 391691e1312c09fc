#include "platform/runner/run_program.h"

#include <stdexcept>

#include "platform/libc/dos_file.h"

namespace platform {

namespace {
thread_local Machine* g_running = nullptr;

// Makes `m` the running machine for a scope, restoring the one before.
class Running {
 public:
  explicit Running(Machine& m) : previous_(g_running) { g_running = &m; }
  ~Running() { g_running = previous_; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  Machine* previous_;
};
}  // namespace

Machine& current_machine() {
  if (g_running == nullptr) throw std::logic_error("a console call outside a running program");
  return *g_running;
}

int run_program(Machine& m, Program program) {
  Running running(m);
  m.conio = ConioState{};
  m.conio.attribute = static_cast<std::uint8_t>(m.vga.at(m.vga.cursor_col, m.vga.cursor_row).attr & 0x7F);
  m.line_input = LineInputState{};
  m.data_segment = DataSegment{};
  m.open_files.clear();
  int status;
  try {
    status = program();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  close_open_files(m);
  status &= 0xFF;
  if (m.trace != nullptr) m.trace->exit_status = status;
  return status;
}

}  // namespace platform
