// Writing a file the DOS C library way, for the programs: fopen, fprintf,
// fclose in namespace platform::libc, so that the C library's stdio is never reached by
// mistake. Files are text mode and written to be replaced whole on close.
//
// A stream is never a null pointer, even when the file cannot be written: its
// content is kept, and when putting it in place fails, the machine tells the
// user once the display is given back (Process::messages_after_exit), with
// everything the program wrote, so that nothing typed is lost.
#pragma once

// No standard header here: with `using namespace platform::libc`, the C library's names
// must not be in sight to be confused with these.

namespace platform::dos {
class Process;
struct FILE;  // platform/dos/files/text_file.h
}  // namespace platform::dos

namespace platform::libc {

using dos::FILE;

// Closes every stream a program left open, as DOS does when a program ends.
void close_open_files(dos::Process& p);

// Opens `name` for writing in text mode: mode "w" or "w+", with or without a
// "t". Any other mode gives nullptr.
FILE* fopen(const char* name, const char* mode);

// Formatted write; returns the number of characters, or -1 on a bad stream.
int fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Puts the file's content in place and forgets the stream. Returns 0, or -1
// (EOF) when it could not be written.
int fclose(FILE* stream);

}  // namespace platform::libc
