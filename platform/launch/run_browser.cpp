#include "platform/launch/run_browser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/runner/run_on_host.h"
#include "platform/web/worker/web_host.h"

namespace platform::launch {

int run_in_browser(runner::Program program, const char* directory, const web::ScreenGuide& guide,
                   const dos::RunSettings& settings) {
  // Emscripten's file system starts with a umask of 0777, which would leave
  // ZELK.APP unreadable even to the page; a login's usual one instead.
  umask(022);
  mkdir(directory, 0777);
  if (chdir(directory) != 0) std::perror(directory);
  web::WebHost host(guide);
  runner::HostRun run = runner::run_on_host(host, program, settings, [&host](const machine::VgaText&) {
    host.finish();
    return 0;
  });
  host.tell_page_ended(run.status, run.messages);
  return run.status;
}

}  // namespace platform::launch
