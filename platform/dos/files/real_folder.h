// The process's current directory as the folder TYPE reads from.
#pragma once

#include <memory>
#include <string>

#include "platform/dos/files/folder.h"

namespace platform::dos {

// The current directory, whichever it is when a name is looked up.
std::shared_ptr<Folder> current_directory();

// `path` opened read-only when it is a regular file; -1 otherwise. A
// directory, device or FIFO is never opened, and O_NONBLOCK makes sure that
// one swapped in after the check cannot hang the open.
int open_regular_file(const std::string& path);

}  // namespace platform::dos
