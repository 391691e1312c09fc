#include "platform/dos/files/any_case_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/text/ascii.h"

namespace platform::dos {

namespace {

// True unless `path` leads nowhere: a symlink whose target is missing, or
// one that loops, is no file. One that cannot be looked into is there.
bool leads_somewhere(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ELOOP && errno != ENOTDIR);
}

}  // namespace

std::optional<std::string> find_any_case(std::string_view name) {
  std::string exact(name);
  if (leads_somewhere(exact)) return exact;
  DIR* dir = opendir(".");
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(dir)) {
    std::string_view entry = e->d_name;
    if (text::ascii::same_letters(entry, name) && (!found || entry < *found) && leads_somewhere(std::string(entry)))
      found = std::string(entry);
  }
  closedir(dir);
  return found;
}

}  // namespace platform::dos
