// The command interpreter, built into the platform: the programs hand it
// whole command lines and it carries out the few commands they use itself.
// It never starts a shell or any other program: COMSPEC, which on DOS named
// the interpreter to start, is not consulted, so that no environment and no
// command line can make system run anything.
#pragma once

#include <string_view>

namespace platform::dos {

class Process;

// The longest command line the interpreter accepts.
inline constexpr std::size_t kMaxCommandLine = 123;

// Runs one command line for `p`. Returns -1 for a line too long to run, else 0
// whatever the command's outcome. "MODE CO80" (any letter case, any blanks)
// sets video mode 3 through the video BIOS; "TYPE name" copies a file to the
// console ("Required parameter missing" without a name, "Too many
// parameters - word" with more than one); a blank line does nothing; anything
// else is answered with "Bad command or file name".
int run_command(Process& p, std::string_view line);

// TYPE: the file `name` in the process's folder (the current directory, or
// the pack's zip archive) copied to the console, up to its first Ctrl-Z. A
// name that is not there gets "File not found - name"; one that is not a
// readable regular file gets "Access denied", and nothing is read from it;
// one whose bytes stop being readable part way (damaged compressed data)
// gets "Data error reading file name" after what was read. The display is
// served between blocks; the break key (Ctrl-C) stops the TYPE with "^C" and
// a new line.
void type_file(Process& p, std::string_view name);

// One of the interpreter's own messages: at the cursor if it stands at the
// start of a row, else from the start of the next row; then a line end.
void show_message(Process& p, std::string_view text);

}  // namespace platform::dos
