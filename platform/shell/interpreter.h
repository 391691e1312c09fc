// The command interpreter, built into the platform: the programs hand it
// whole command lines and it carries out the few commands they use itself.
// It never starts a shell or any other program.
#pragma once

#include <string_view>

namespace platform {

class Machine;

// The longest command line the interpreter accepts.
inline constexpr std::size_t kMaxCommandLine = 123;

// Runs one command line on `m`. Returns -1 for a line too long to run, else 0
// whatever the command's outcome. "MODE CO80" (any letter case, any blanks)
// sets video mode 3 through the video BIOS; "TYPE name" copies a file to the
// console; a blank line does nothing; anything else is answered with "Bad
// command or file name".
int run_command(Machine& m, std::string_view line);

// TYPE: the file `name` in the current directory copied to the console.
void type_file(Machine& m, std::string_view name);

}  // namespace platform
