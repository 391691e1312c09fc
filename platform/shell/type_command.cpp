// TYPE: copies a file from the current directory to the console, up to its
// first Ctrl-Z, so that a SAUCE record after it never shows.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/machine.h"
#include "platform/shell/interpreter.h"

namespace platform {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// The entry of the current directory named `name` without regard to letter
// case, the exact spelling first; nullopt when there is none.
std::optional<std::string> find_entry(std::string_view name) {
  std::string exact(name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = opendir(".");
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(dir)) {
    if (same_name(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

void type_file(Machine& m, std::string_view name) {
  // A name with a directory part is not looked up: TYPE reads the current
  // directory only.
  std::optional<std::string> entry;
  if (name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos) entry = find_entry(name);
  if (!entry) {
    m.console.write(m, "\r\nFile not found - ");
    m.console.write(m, name);
    m.console.write(m, "\r\n");
    return;
  }
  // O_NONBLOCK so that opening a FIFO cannot hang; only a regular file is read.
  int fd = open(entry->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    m.console.write(m, "\r\nAccess denied\r\n");
    return;
  }
  std::uint8_t block[16384];
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n <= 0) break;
    std::size_t len = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < len; ++i) {
      if (block[i] == 0x1A) {
        m.console.write(m, block, i);
        close(fd);
        return;
      }
    }
    m.console.write(m, block, len);
  }
  close(fd);
}

}  // namespace platform
