// The viewer on a web page, in the demo pack's folder.
#include "platform/web/run_browser.h"
#include "view/zelkview.h"

int main() { return platform::web::run_in_browser(zelkview::main, "/pack"); }
