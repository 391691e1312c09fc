// TYPE: copies a file from the current folder (a directory, or a pack's zip
// archive) to the console, up to its first Ctrl-Z, so that a SAUCE record
// after it never shows. The file is read (or inflated) in fixed blocks, so
// memory stays the same whatever its size, and the display
// is served between them: the piece shows as it is read, keys and signals are
// answered, and Ctrl-C stops a file that never ends as it stopped TYPE on DOS.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/files/folder.h"
#include "platform/dos/process.h"
#include "platform/dos/shell/interpreter.h"
#include "platform/dos/shell/line_pace.h"
#include "platform/text/ascii.h"

namespace platform::dos {

namespace {

using text::ascii::kCtrlZ;
constexpr std::size_t kBlockSize = 16384;

// Bytes to the console: at once, or as the line brings them; false when the
// break key stopped the line first.
bool to_console(Process& p, std::optional<LinePace>& line, const std::uint8_t* bytes, std::size_t len) {
  if (!line) {
    p.console.write(p.machine, bytes, len);
    return true;
  }
  for (std::size_t done = 0; done < len;) {
    std::size_t n = line->take(len - done);
    if (n == 0) return false;
    p.console.write(p.machine, bytes + done, n);
    done += n;
  }
  return true;
}

enum class Copied { whole, broken, unreadable };

// The file's bytes to the console up to the first Ctrl-Z or its end.
Copied copy_to_console(Process& p, FileReader& file) {
  std::optional<LinePace> line;
  if (p.settings.baud != 0) line.emplace(p.machine, p.settings.baud);
  std::uint8_t block[kBlockSize];
  for (;;) {
    if (p.machine.serve()) return Copied::broken;
    long n = file.read(block, sizeof block);
    if (n < 0) return Copied::unreadable;
    if (n == 0) return Copied::whole;
    std::size_t len = static_cast<std::size_t>(n);
    const void* stop = std::memchr(block, kCtrlZ, len);
    if (stop != nullptr) len = static_cast<std::size_t>(static_cast<const std::uint8_t*>(stop) - block);
    if (!to_console(p, line, block, len)) return Copied::broken;
    if (stop != nullptr) return Copied::whole;
  }
}

}  // namespace

void type_file(Process& p, std::string_view name) {
  std::shared_ptr<Folder> folder = p.folder();
  std::optional<std::string> entry = folder->find(name);
  if (!entry) {
    show_message(p, "File not found - " + std::string(name));
    return;
  }
  // Closed however the copy is left: the display may end the run in the
  // middle of it (a signal, the window closed, the end of a script).
  std::unique_ptr<FileReader> file = folder->open(*entry);
  if (!file) {
    show_message(p, "Access denied");
    return;
  }
  Copied copied = copy_to_console(p, *file);
  file.reset();
  p.console.end_of_input();
  if (copied == Copied::broken) p.console.write(p.machine, "^C\r\n");  // as DOS answered the break key
  if (copied == Copied::unreadable) show_message(p, "Data error reading file " + std::string(name));
}

}  // namespace platform::dos
