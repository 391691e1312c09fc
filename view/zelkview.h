// The art pack viewer: a title, a two-column menu of 26 art files with a
// moving marker, a running clock and the date; Enter shows a piece through
// the command interpreter's TYPE.
#pragma once

namespace zelkview {

// The program's entry: returns 0 after Q; after Esc it ends with exit(1).
int main();

}  // namespace zelkview
