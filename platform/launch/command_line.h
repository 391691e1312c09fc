// The command line of the programs' binaries, read GNU style before the DOS
// program starts; the DOS program itself takes no arguments. Every option is
// one entry of one table (command_line.cpp), which the parser, --help and the
// tests all read.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/dos/process.h"

namespace platform::launch {

// The binaries, as bits, for the options that only some of them take.
enum Binary : unsigned {
  kGenerator = 1u << 0,
  kViewer = 1u << 1,
  kBothBinaries = kGenerator | kViewer,
};

struct CommandLine;

// What --help and --version say about one binary.
struct BinaryInfo {
  const char* name;           // as typed at the shell prompt
  Binary binary;              // which options it takes
  const char* description;    // what it is and what it reads and writes, after the usage line
  const char* directory_use;  // what -C DIR means for it, as the help line of -C
  const char* keys;           // the keys section of --help, one key a line
  const char* exit_statuses;  // the exit status section of --help
  // The one operand the binary takes (a name that is not an option), as
  // --help names it in the usage line, and what it sets; none when null.
  const char* operand = nullptr;
  std::string (*apply_operand)(CommandLine& line, std::string_view operand) = nullptr;
  // The viewer: -C may name a pack's zip archive as well as a folder.
  bool reads_pack = false;
};

// The settings the options make.
struct Options {
  std::string directory;       // -C DIR: the folder to run in; empty for the current one
  std::string script;          // --script FILE: run headless by FILE ("-": standard input); empty for the display
  bool window = false;         // --window: on the desktop rather than in the terminal
  bool four_by_three = false;  // --aspect 4:3: the window's picture in a VGA monitor's shape
  bool text_only = false;      // --text: text cells in a terminal that could show the picture
  dos::RunSettings run;        // --baud N: what the run itself is given
};

// What a command line asks for, or the one line that says what is wrong with it.
struct CommandLine {
  enum class Action { run, help, version, error };
  Action action = Action::run;
  Options options;
  std::string error;  // Action::error: the line for standard error, without its line end
};

// One entry of the option table.
struct OptionSpec {
  char short_name;        // '\0' for none
  const char* long_name;  // without the leading "--"
  const char* argument;   // the argument's name in --help; nullptr when it takes none
  const char* help;       // its text in --help, filled into lines there; nullptr: the binary's directory_use
  unsigned binaries;      // the Binary bits of the binaries that take it
  // Takes the argument (empty when the option takes none) into `line`;
  // returns what is wrong with the argument, or an empty string.
  std::string (*apply)(CommandLine& line, std::string_view argument);
};

// The option table, in the order --help lists it.
std::span<const OptionSpec> option_table();

// Reads argv[1] to argv[argc - 1] by `table`. The whole line is read, an
// operand after "--" as one anywhere else: the first mistake on it is told
// and nothing is done; without one, the first --help or --version acts.
CommandLine parse_command_line(const BinaryInfo& binary, int argc, const char* const* argv,
                               std::span<const OptionSpec> table = option_table());

// The text of --help (of `table`'s options) and of --version, each ending
// with a line end.
std::string help_text(const BinaryInfo& binary, std::span<const OptionSpec> table = option_table());
std::string version_text(const BinaryInfo& binary);

}  // namespace platform::launch
