// The zelkview binary: the viewer on the emulated PC, shown in the terminal.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dos/files/real_folder.h"
#include "platform/launch/launch.h"
#include "view/pack_folder.h"
#include "view/zelkview.h"

namespace {

// The one operand names the pack, a folder or its zip archive, as -C does.
std::string pack_operand(platform::launch::CommandLine& line, std::string_view pack) {
  // Text returned here is the complaint about the operand; the empty string at the end means it
  // was accepted.
  if (pack.empty()) return "an empty name";
  // The operand and -C fill the same field, so the assignment below would silently replace a
  // directory already set; the two together are refused even if they name the same pack.
  if (!line.options.directory.empty()) return "-C names the pack already";
  line.options.directory = pack;
  return {};
}

// The counts and names in the description are typed by hand: 15 KA, 6 LU, 3 MO and 2 NE pieces
// make 26, and must stay in step with zelkview::slots. Statuses 0 and 1 likewise restate how
// zelkview::main ends.
const platform::launch::BinaryInfo kViewer = {
    .name = "zelkview",
    .binary = platform::launch::kViewer,
    .description =
        "The zELK art pack viewer: a title screen, then a menu of the pack's 26 ANSI\n"
        "art pieces (KA-01.ANS to KA-15.ANS, LU-01.ANS to LU-06.ANS, MO-01.ANS to\n"
        "MO-03.ANS, NE-01.ANS, NE-02.ANS), read from the current folder in any letter\n"
        "case and shown as DOS's TYPE showed them. The pack may also be its zip\n"
        "archive, given as PACK or with -C (the pieces found inside one folder at its\n"
        "top too). Runs full screen in an 80x25 terminal or larger.\n",
    .directory_use = "read the pieces from DIR, a folder or the pack's zip archive",
    .keys =
        "  any key      leaves the title screen, and a piece at the prompt\n"
        "  arrows       move the marker (H, K, M and P too, in either case)\n"
        "  Enter        shows the piece under the marker\n"
        "  Q or PgDn    quits through the credits and a screen reset\n"
        "  Esc          quits at the credits\n"
        "  Ctrl-C       stops a piece as it comes in; elsewhere ends the viewer\n",
    .exit_statuses =
        "  0  quit with Q or PgDn\n"
        "  1  quit with Esc\n"
        "  0  also: the script ended before the viewer\n"
        "  2  a mistake on the command line or in the script, a folder that\n"
        "     cannot be entered, no terminal to run in, or a snap not written\n",
    .operand = "PACK",
    .apply_operand = pack_operand,
    .reads_pack = true,
};

// After the run, in the folder it ran in: where the pieces were looked for,
// when none was there.
void tell_when_no_pieces(const platform::launch::BinaryInfo&, const platform::launch::Options& options) {
  std::error_code error;
  // Without an opened pack the current directory is asked for, not built from the option: once
  // inside "art", making "art" absolute would give art/art.
  std::filesystem::path here =
      options.run.pack ? std::filesystem::absolute(options.directory, error) : std::filesystem::current_path(error);
  // With no path to name, the note is dropped silently.
  if (error) return;
  // The same test as for the path above, so the folder searched is the one the note names.
  std::shared_ptr<platform::dos::Folder> folder =
      options.run.pack ? options.run.pack : platform::dos::current_directory();
  std::string note = zelkview::no_pieces_note(*folder, here.string(), zelkview::installed_demo_pack());
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The viewer is handed over as a function, along with the check to make after its run.
  return platform::launch::launch(kViewer, zelkview::main, argc, argv, tell_when_no_pieces);
}
