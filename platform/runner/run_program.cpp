/*
 * Brings both endings of a program, a return and a ProgramExit, to one path that closes its files
 * and records its status.
 */
#include "platform/runner/run_program.h"

#include "platform/libc/dos_file.h"

namespace platform::runner {

int run_program(dos::Process& p, Program program) {
  dos::RunningProcess running(p);
  int status;
  try {
    status = program();
  } catch (const dos::ProgramExit& e) {
    status = e.status;
  }
  libc::close_open_files(p);
  // 256 becomes 0 and -1 becomes 255, in the trace too.
  status &= 0xFF;
  if (p.machine.trace != nullptr) p.machine.trace->exit_status = status;
  return status;
}

}  // namespace platform::runner
