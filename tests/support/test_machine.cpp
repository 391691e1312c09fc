/*
 * Runs programs on one machine, each in a new process that takes the settings just before it
 * starts. Lines must therefore be piped before the run that reads them. The machine itself is kept
 * from run to run.
 */
#include "tests/support/test_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace platform {

TestMachine::~TestMachine() {
  if (piped_fd_ >= 0) close(piped_fd_);
}

void TestMachine::pipe_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the piped lines");
  // Far less than a pipe holds: all of it goes in before the run.
  bool written = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // With the write end closed, a reader meets end of file after the last line instead of blocking.
  close(fds[1]);
  if (!written) throw std::runtime_error("the piped lines did not fit the pipe");
  if (piped_fd_ >= 0) close(piped_fd_);
  piped_fd_ = fds[0];
  settings.standard_input = piped_fd_;
}

platform::dos::Process& TestMachine::process() {
  // Made without the settings; the next run destroys it, so a reference must not be kept across
  // runs.
  if (!process_) process_ = std::make_unique<platform::dos::Process>(machine);
  return *process_;
}

RunResult TestMachine::run(platform::runner::Program program) {
  RunResult result;
  process_ = std::make_unique<platform::dos::Process>(machine);
  process_->settings = settings;
  try {
    result.exit_status = platform::runner::run_program(*process_, program);
  } catch (const platform::machine::DisplayEnded& e) {
    result.script_ended = true;
    result.ended_by = e.sig;
  }
  return result;
}

}  // namespace platform
