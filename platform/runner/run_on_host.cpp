#include "platform/runner/run_on_host.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/runner/end_by_signal.h"

namespace platform::runner {

namespace {

// A pack's zip archive given to the display: the folder of the process's
// pieces from its next TYPE on, when it opens whole.
std::string take_pack(dos::Process& process, const std::string& path) {
  std::string error;
  std::shared_ptr<dos::Folder> pack = process.settings.open_pack(path, error);
  if (pack) process.settings.pack = std::move(pack);
  return error;
}

}  // namespace

HostRun run_on_host(machine::Host& host, Program program, const dos::RunSettings& settings, const GiveBack& give_back) {
  // A megabyte of conventional memory: not on the stack (a web page's is small).
  auto machine = std::make_unique<machine::Machine>(host);
  dos::Process process(*machine);
  process.settings = settings;
  if (settings.open_pack) host.pack_given = [&process](const std::string& path) { return take_pack(process, path); };
  // The process goes with this call, and the host may go with the display
  // given back (the window's does): forgotten before that, on every way out.
  auto forget_packs = [&host] { host.pack_given = nullptr; };
  HostRun run;
  int ending_signal = 0;
  try {
    run.status = run_program(process, program);
    // Its last screen, for as long as the display keeps it.
    host.program_ended();
  } catch (const machine::DisplayEnded& e) {
    ending_signal = e.sig;
  } catch (...) {
    forget_packs();
    if (give_back) give_back(machine->vga);
    throw;
  }
  forget_packs();
  if (give_back) {
    int late = give_back(machine->vga);
    if (ending_signal == 0) ending_signal = late;
  }
  for (const std::string& message : process.messages_after_exit) {
    run.messages += message;
    if (message.empty() || message.back() != '\n') run.messages += '\n';
  }
  std::fputs(run.messages.c_str(), stderr);
  if (ending_signal != 0) run.status = end_by_signal(ending_signal);
  return run;
}

}  // namespace platform::runner
