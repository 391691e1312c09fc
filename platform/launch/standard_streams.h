// The process's standard input, output and error as it was started with them.
// A descriptor the program opens (the terminal by name, a file, the X
// connection) takes the lowest number free: were 0, 1 or 2 closed at the
// start, it would be taken for standard input or output by whatever reads or
// writes that number, and the terminal reopened on 0 would be read as piped
// answers too. So the closed ones are filled first.
#pragma once

namespace platform::launch {

// Fills each of descriptors 0, 1 and 2 that is closed with /dev/null, opened
// the other way round (standard input write-only, output and error read-only)
// so that using it fails as on a closed descriptor. Call before anything is
// opened.
void claim_standard_streams();

// True when standard input was closed at the start: then there is no input
// at all, and line input comes from the keyboard.
bool standard_input_was_closed();

}  // namespace platform::launch
