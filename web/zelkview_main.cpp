// The viewer on a web page, in the demo pack's folder; a pack's zip the page
// hands it (linked, dropped or picked) is its pack from then on. The page's
// own options come as a command line (zelkview.html?baud=N: --baud N), read
// as the binary reads its own.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/dos/files/zip_folder.h"
#include "platform/launch/command_line.h"
#include "platform/launch/run_browser.h"
#include "view/zelkview.h"
#include "web/demo_pack.h"
#include "web/screen_guides.h"

int main(int argc, char** argv) {
  const platform::launch::BinaryInfo page = {.name = "zelkview", .binary = platform::launch::kViewer};
  platform::launch::CommandLine line = platform::launch::parse_command_line(page, argc, argv);
  if (line.action != platform::launch::CommandLine::Action::run) {
    std::fprintf(stderr, "%s\n", line.error.c_str());
    return 2;
  }
  // The demo pack, from the program itself into its folder.
  mkdir("/pack", 0777);
  for (const zelk_web::EmbeddedFile& file : zelk_web::demo_pack()) {
    std::string path = std::string("/pack/") + file.name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(file.bytes, 1, file.size, f) != file.size) std::perror(path.c_str());
    if (f != nullptr) std::fclose(f);
  }
  platform::dos::RunSettings settings = line.options.run;
  settings.open_pack = &platform::dos::open_zip_folder;
  return platform::launch::run_in_browser(zelkview::main, "/pack", web_pages::zelkview_guide(), settings);
}
