#include "platform/runner/run_program.h"

#include "platform/libc/dos_file.h"

namespace platform {

int run_program(Process& p, Program program) {
  RunningProcess running(p);
  int status;
  try {
    status = program();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  close_open_files(p);
  status &= 0xFF;
  if (p.machine.trace != nullptr) p.machine.trace->exit_status = status;
  return status;
}

}  // namespace platform
