#include "platform/launch/launch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/files/zip_folder.h"
#include "platform/launch/run_terminal.h"
#include "platform/launch/run_window.h"
#include "platform/launch/standard_streams.h"
#include "platform/script/script_run.h"
#include "platform/text/shown_name.h"

namespace platform::launch {

namespace {

// Writes `text` to `stream`; false when it could not be written whole.
bool put(const std::string& text, std::FILE* stream) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

// The terminal, unless a window is asked for or no terminal but a desktop
// is there (a program started from a desktop's menu). A window that cannot be
// had is told in one line; the terminal is used where there is one. The exit
// status of the run, or nullopt when no display would take it (told on
// standard error, nothing run).
std::optional<int> run_on_display(runner::Program program, const char* name, const Options& options) {
#ifdef ZELK_WINDOW
  bool terminal_there = isatty(STDOUT_FILENO) != 0;
  if (options.window || (!terminal_there && desktop_present())) {
    WindowRun run = run_in_window(program, name, options.four_by_three, options.run);
    if (run.error.empty()) return run.status;
    put(run.error + '\n', stderr);
    if (!terminal_there) return std::nullopt;
  }
#endif
  TerminalRun run = run_in_terminal(program, name, options.run, options.text_only);
  if (!run.ran) return std::nullopt;
  return run.status;
}

// The -C folder entered, or for a binary that reads a pack, a pack's zip
// archive opened in its place and checked whole. False when neither can be
// had, told in one line on standard error.
bool enter_folder(const BinaryInfo& binary, Options& options) {
  const std::string& dir = options.directory;
  const std::string shown = text::shown_name(dir);
  struct stat st;
  bool there = stat(dir.c_str(), &st) == 0;
  if (binary.reads_pack && there && !S_ISDIR(st.st_mode)) {
    std::string why;
    if (S_ISREG(st.st_mode)) {
      options.run.pack = dos::open_zip_folder(dir, why);
      if (options.run.pack) return true;
    } else {
      // Neither a folder nor a file: nothing to enter, nothing to unzip.
      why = S_ISFIFO(st.st_mode)   ? "a pipe, not a folder or a zip archive"
            : S_ISSOCK(st.st_mode) ? "a socket, not a folder or a zip archive"
                                   : "a device, not a folder or a zip archive";
    }
    put(std::string(binary.name) + ": cannot read the pack '" + shown + "': " + why + '\n', stderr);
    return false;
  }
  if (chdir(dir.c_str()) == 0) return true;
  int error = errno;
  put(std::string(binary.name) + ": cannot enter the folder '" + shown + "': " + std::strerror(error) + '\n', stderr);
  return false;
}

}  // namespace

int launch(const BinaryInfo& binary, runner::Program program, int argc, const char* const* argv, AfterRun after_run) {
  claim_standard_streams();
  // A write past a file-size limit (ulimit -f) would end the process on the
  // spot, before the answers it could not write are told: ignored, it is a
  // failed write (EFBIG) like any other, of ZELK.APP, a snap or a message.
  signal(SIGXFSZ, SIG_IGN);
  CommandLine line = parse_command_line(binary, argc, argv);
  switch (line.action) {
    case CommandLine::Action::error:
      put(line.error + '\n', stderr);
      return 2;
    case CommandLine::Action::help:
      return put(help_text(binary), stdout) ? 0 : 2;
    case CommandLine::Action::version:
      return put(version_text(binary), stdout) ? 0 : 2;
    case CommandLine::Action::run:
      break;
  }
  Options& options = line.options;
  // A script is read and checked before anything else happens, its files
  // named from where the command was started.
  std::optional<script::Script> scripted;
  if (!options.script.empty() && !(scripted = script::load(options.script, "", binary.name))) return 2;
  if (!options.directory.empty() && !enter_folder(binary, options)) return 2;
  if (binary.reads_pack) options.run.open_pack = &dos::open_zip_folder;
  std::optional<int> status = scripted ? script::run(*scripted, program, binary.name, options.run)
                                       : run_on_display(program, binary.name, options);
  if (!status) return 2;
  if (after_run != nullptr) after_run(binary, options);
  return *status;
}

}  // namespace platform::launch
