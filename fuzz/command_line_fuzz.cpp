// The binaries' command line on any arguments: a mistake is one line that
// names the binary; a run's options are within their bounds, and the same
// options written out again as long options read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/launch/command_line.h"

using namespace platform;

namespace {

// Turns each input into a choice of binary and a list of arguments, parses them, and aborts where
// the answer breaks a rule, so that the fuzzer keeps the input. What is checked depends on the
// action the parser answers with: an error's text, or a run's options, which are spelled out and
// parsed a second time. Help and version have no check of their own, but every answer must come
// out the same when the first arguments are parsed again.
const launch::BinaryInfo kBinaries[] = {
    {.name = "zelkview",
     .binary = launch::kViewer,
     .description = "",
     .directory_use = "",
     .keys = "",
     .exit_statuses = ""},
    {.name = "zelkgen2",
     .binary = launch::kGenerator,
     .description = "",
     .directory_use = "",
     .keys = "",
     .exit_statuses = ""},
};

// The pointers in argv borrow from args, which must stay alive and unchanged through the call; the
// binary's name takes the place of argv[0].
launch::CommandLine parse(const launch::BinaryInfo& binary, const std::vector<std::string>& args) {
  std::vector<const char*> argv{binary.name};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parse_command_line(binary, static_cast<int>(argv.size()), argv.data());
}

bool same(const launch::Options& a, const launch::Options& b) {
  return a.directory == b.directory && a.script == b.script && a.window == b.window &&
         a.four_by_three == b.four_by_three && a.run.baud == b.run.baud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const launch::BinaryInfo& binary = kBinaries[data[0] % 2];
  // The rest: the arguments, NUL between them.
  std::vector<std::string> args(1);
  for (std::size_t i = 1; i < size; ++i) {
    // A NUL always opens another argument, so empty ones occur: the bytes 01 'a' 00 give zelkgen2
    // the arguments "a" and "".
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  // Without this a lone selector byte would pass one empty argument instead of none.
  if (size == 1) args.clear();

  launch::CommandLine line = parse(binary, args);
  const std::string prefix = std::string(binary.name) + ": ";
  switch (line.action) {
    case launch::CommandLine::Action::error:
      // The size test also refuses a bare prefix with no message after it.
      if (line.error.size() <= prefix.size() || line.error.compare(0, prefix.size(), prefix) != 0) std::abort();
      if (line.error.find('\n') != std::string::npos) std::abort();
      break;
    case launch::CommandLine::Action::help:
    case launch::CommandLine::Action::version:
      break;
    case launch::CommandLine::Action::run: {
      const launch::Options& o = line.options;
      // Zero stands for no baud, the only value the generator may have.
      if (o.run.baud != 0 && (binary.binary != launch::kViewer || o.run.baud < 10 || o.run.baud > 10'000'000))
        std::abort();
      std::vector<std::string> again;
      // Options left empty, zero or false are not written, so again may be empty, and that too
      // must parse as a run.
      if (!o.directory.empty()) again.push_back("--directory=" + o.directory);
      if (!o.script.empty()) again.push_back("--script=" + o.script);
      if (o.run.baud != 0) again.push_back("--baud=" + std::to_string(o.run.baud));
      if (o.window) again.emplace_back("--window");
      if (o.four_by_three) again.emplace_back("--aspect=4:3");
      launch::CommandLine back = parse(binary, again);
      if (back.action != launch::CommandLine::Action::run || !same(back.options, o)) std::abort();
      break;
    }
  }
  // The same arguments, the same answer.
  launch::CommandLine twice = parse(binary, args);
  if (twice.action != line.action || twice.error != line.error || !same(twice.options, line.options)) std::abort();
  return 0;
}
