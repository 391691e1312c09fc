// The tests' machine: a headless host, a machine and a trace, ready to run a
// program as a fresh process and to be looked at afterwards.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/process.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "platform/machine/trace.h"
#include "platform/runner/run_program.h"

namespace platform {

// How a headless run ended.
struct RunResult {
  std::optional<int> exit_status;  // set when the program ended
  bool script_ended = false;       // set when the script ran out first
  int ended_by = 0;                // with script_ended: the signal the display ended the run with (Ctrl-C: SIGINT)
};

// A headless host, a machine and a trace, ready to run a program.
class TestMachine {
 public:
  explicit TestMachine(platform::machine::WallClock start = platform::machine::WallClock{1995, 1, 5, 9, 5, 7, 0})
      : host(start), machine(host) {
    machine.trace = &trace;
  }
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // Runs `program` as a fresh process, kept afterwards for the test to read.
  RunResult run(platform::runner::Program program);
  // Lines that gets reads as if standard input were piped.
  void pipe_lines(const std::vector<std::string>& lines);

  // The process of the last run; before any, one for the console device to
  // be driven directly.
  platform::dos::Process& process();

  platform::headless::HeadlessHost host;
  platform::machine::Machine machine;
  platform::machine::Trace trace;
  platform::dos::RunSettings settings;  // given to each run's process

 private:
  std::unique_ptr<platform::dos::Process> process_;
  int piped_fd_ = -1;
};

}  // namespace platform
