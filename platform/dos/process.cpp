/*
 * Keeps, for each thread, the process that console calls act on. RunningProcess sets it and puts
 * the former one back, so scopes nest but must end in reverse order. Without one, current_process
 * throws.
 */
#include "platform/dos/process.h"

#include <stdexcept>

#include "platform/dos/files/real_folder.h"

namespace platform::dos {

namespace {
thread_local Process* g_running = nullptr;
}  // namespace

Process::Process(machine::Machine& m) : machine(m), current_directory_(current_directory()) {
  // Bit 7 is blink: a cell of 0x9F starts the run as 0x1F.
  conio.attribute = static_cast<std::uint8_t>(m.vga.at(m.vga.cursor_col(), m.vga.cursor_row()).attr & 0x7F);
}

std::shared_ptr<Folder> Process::folder() const { return settings.pack ? settings.pack : current_directory_; }

Process& current_process() {
  if (g_running == nullptr) throw std::logic_error("a console call outside a running program");
  return *g_running;
}

machine::Machine& current_machine() { return current_process().machine; }

RunningProcess::RunningProcess(Process& p) : previous_(g_running) { g_running = &p; }

RunningProcess::~RunningProcess() { g_running = previous_; }

}  // namespace platform::dos
