// The generator on a web page; ZELK.APP is written into the page's own file
// system, which the page then offers as a download.
#include "gen/zelkgen2.h"
#include "platform/launch/run_browser.h"
#include "web/screen_guides.h"

int main() { return platform::launch::run_in_browser(zelkgen2::main, "/home/web_user", web_pages::zelkgen2_guide()); }
