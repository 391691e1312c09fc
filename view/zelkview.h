// The art pack viewer: a title, a two-column menu of 26 art files with a
// moving marker, a running clock and the date; Enter shows a piece through
// the command interpreter's TYPE.
#pragma once

namespace zelkview {

// One menu slot: the marker cell that selects it and the command line that
// shows its piece from the current directory.
struct slot {
  int column;
  int row;
  const char* command;
};

// The 26 slots, one for each piece of the pack.
extern const slot slots[26];

// The program's entry: returns 0 after Q; after Esc it ends with exit(1).
int main();

}  // namespace zelkview
