// The zelkview binary: the viewer on the emulated PC, shown in the terminal.
#include "platform/terminal/run_terminal.h"
#include "view/zelkview.h"

int main() { return platform::run_in_terminal(zelkview::main, "zelkview"); }
