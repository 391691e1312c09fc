#include "platform/dos/files/any_case_name.h"

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> find_any_case(std::string_view name) {
  std::string exact(name);
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = opendir(".");
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(dir)) {
    std::string_view entry = e->d_name;
    if (same_name(entry, name) && (!found || entry < *found)) found = std::string(entry);
  }
  closedir(dir);
  return found;
}

}  // namespace platform
