// The zelkgen2 binary: the application generator on the emulated PC, shown in
// the terminal. A ZELK.APP that could not be written is told on standard
// error once the terminal is restored.
#include "gen/zelkgen2.h"
#include "platform/terminal/run_terminal.h"

int main() { return platform::run_in_terminal(zelkgen2::main, "zelkgen2"); }
