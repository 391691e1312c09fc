// The viewer on a web page, in the demo pack's folder; a pack's zip the page
// hands it (linked, dropped or picked) is its pack from then on.
#include "platform/launch/run_browser.h"
#include "view/zelkview.h"

int main() {
  platform::dos::RunSettings settings;
  settings.reads_pack = true;
  return platform::launch::run_in_browser(zelkview::main, "/pack", settings);
}
