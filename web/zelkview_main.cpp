// The viewer on a web page, in the demo pack's folder.
#include "platform/launch/run_browser.h"
#include "view/zelkview.h"

int main() { return platform::run_in_browser(zelkview::main, "/pack"); }
