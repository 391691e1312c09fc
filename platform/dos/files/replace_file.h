// Putting a file's whole new content in place so that a reader sees either
// the old file or the new one, never a part of either.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a new file beside `path` and renames it over `path`: an
// existing file is replaced whole or not at all. The new file keeps the old
// one's permission bits, and its owner and group where the process may set
// them; a new file gets read and write permission for all, less the umask.
// A file this process may not write is left alone (EACCES); for root that is
// a file without any write bit. A symbolic link at `path` is itself replaced
// (its target left untouched) but lends its target's permissions, and a hard
// link to the old file keeps the old content.
//
// Killed at any moment, the process leaves no copy of the content behind:
// the new file has no name until it is complete (O_TMPFILE), and the
// temporary name it then takes for the rename, if a kill falls just there,
// is removed by the next call once its process no longer exists.
//
// Returns 0, or the errno of the step that failed (nothing is then left
// behind but the old file). `before_rename`, when given, is called once the
// new file is complete, just before it takes the old one's place.
int replace_file(const std::string& path, std::string_view bytes, void (*before_rename)() = nullptr);

}  // namespace platform
