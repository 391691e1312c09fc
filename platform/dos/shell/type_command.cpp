// TYPE: copies a file from the current directory to the console, up to its
// first Ctrl-Z, so that a SAUCE record after it never shows. The file is read
// in fixed blocks, so memory stays the same whatever its size, and the display
// is served between them: the piece shows as it is read, keys and signals are
// answered, and Ctrl-C stops a file that never ends as it stopped TYPE on DOS.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/files/any_case_name.h"
#include "platform/dos/process.h"
#include "platform/dos/shell/interpreter.h"
#include "platform/dos/shell/line_pace.h"
#include "platform/text/ascii.h"

namespace platform {

namespace {

using ascii::kCtrlZ;
constexpr std::size_t kBlockSize = 16384;

// Opens `path` for reading when it is a regular file; -1 otherwise. A
// directory, device or FIFO is never opened for reading, and O_NONBLOCK makes
// sure that one swapped in after the check cannot hang the open.
int open_regular_file(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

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

// The file's bytes to the console up to the first Ctrl-Z or its end; false
// when the break key stopped it first.
bool copy_to_console(Process& p, int fd) {
  std::optional<LinePace> line;
  if (p.settings.baud != 0) line.emplace(p.machine, p.settings.baud);
  std::uint8_t block[kBlockSize];
  for (;;) {
    if (p.machine.serve()) return false;
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    std::size_t len = static_cast<std::size_t>(n);
    const void* stop = std::memchr(block, kCtrlZ, len);
    if (stop != nullptr) {
      return to_console(p, line, block, static_cast<std::size_t>(static_cast<const std::uint8_t*>(stop) - block));
    }
    if (!to_console(p, line, block, len)) return false;
  }
}

}  // namespace

void type_file(Process& p, std::string_view name) {
  // A name with a directory part is not looked up: TYPE reads the current
  // directory only.
  std::optional<std::string> entry;
  if (name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos)
    entry = find_any_case(name);
  if (!entry) {
    show_message(p, "File not found - " + std::string(name));
    return;
  }
  int fd = open_regular_file(*entry);
  if (fd < 0) {
    show_message(p, "Access denied");
    return;
  }
  // Closed however the copy is left: the display may end the run in the
  // middle of it (a signal, the window closed, the end of a script).
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  bool whole = copy_to_console(p, fd);
  p.console.end_of_input();
  if (!whole) p.console.write(p.machine, "^C\r\n");  // as DOS answered the break key
}

}  // namespace platform
