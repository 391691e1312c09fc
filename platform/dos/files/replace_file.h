// Putting a file's whole new content in place so that a reader sees either
// the old file or the new one, never a part of either.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a new file beside `path` and renames it over `path`: an
// existing file is replaced whole or not at all, and a symbolic link at
// `path` is itself replaced, its target left untouched. A new file gets read
// and write permission for all, less the umask. Returns 0, or the errno of
// the step that failed (nothing is then left behind but the old file).
int replace_file(const std::string& path, std::string_view bytes);

}  // namespace platform
