// The binaries' command line on any arguments: a mistake is one line that
// names the binary; a run's options are within their bounds, and the same
// options written out again as long options read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runner/command_line.h"

using namespace platform;

namespace {

const runner::BinaryInfo kBinaries[] = {
    {.name = "zelkview",
     .binary = runner::kViewer,
     .description = "",
     .directory_use = "",
     .keys = "",
     .exit_statuses = ""},
    {.name = "zelkgen2",
     .binary = runner::kGenerator,
     .description = "",
     .directory_use = "",
     .keys = "",
     .exit_statuses = ""},
};

runner::CommandLine parse(const runner::BinaryInfo& binary, const std::vector<std::string>& args) {
  std::vector<const char*> argv{binary.name};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_command_line(binary, static_cast<int>(argv.size()), argv.data());
}

bool same(const runner::Options& a, const runner::Options& b) {
  return a.directory == b.directory && a.script == b.script && a.window == b.window &&
         a.four_by_three == b.four_by_three && a.run.baud == b.run.baud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const runner::BinaryInfo& binary = kBinaries[data[0] % 2];
  // The rest: the arguments, NUL between them.
  std::vector<std::string> args(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  if (size == 1) args.clear();

  runner::CommandLine line = parse(binary, args);
  const std::string prefix = std::string(binary.name) + ": ";
  switch (line.action) {
    case runner::CommandLine::Action::error:
      if (line.error.size() <= prefix.size() || line.error.compare(0, prefix.size(), prefix) != 0) std::abort();
      if (line.error.find('\n') != std::string::npos) std::abort();
      break;
    case runner::CommandLine::Action::help:
    case runner::CommandLine::Action::version:
      break;
    case runner::CommandLine::Action::run: {
      const runner::Options& o = line.options;
      if (o.run.baud != 0 && (binary.binary != runner::kViewer || o.run.baud < 10 || o.run.baud > 10'000'000))
        std::abort();
      std::vector<std::string> again;
      if (!o.directory.empty()) again.push_back("--directory=" + o.directory);
      if (!o.script.empty()) again.push_back("--script=" + o.script);
      if (o.run.baud != 0) again.push_back("--baud=" + std::to_string(o.run.baud));
      if (o.window) again.emplace_back("--window");
      if (o.four_by_three) again.emplace_back("--aspect=4:3");
      runner::CommandLine back = parse(binary, again);
      if (back.action != runner::CommandLine::Action::run || !same(back.options, o)) std::abort();
      break;
    }
  }
  // The same arguments, the same answer.
  runner::CommandLine twice = parse(binary, args);
  if (twice.action != line.action || twice.error != line.error || !same(twice.options, line.options)) std::abort();
  return 0;
}
