// A pack's zip archive as the folder TYPE reads from, as packs reach people:
// its files found in any letter case, also inside the one folder at its top
// when it has just one, and each entry inflated as it is read (zlib's
// minizip), so that a huge entry costs no more memory than a huge file.
//
// The archive is outside input. An entry whose name climbs out of the archive
// ("../", an absolute path, a drive letter) or holds a NUL is never used; an
// encrypted one, one compressed by a method other than deflate, a symbolic
// link or a directory cannot be read; the list of entries and each entry's
// local header are checked when the archive is opened, so a truncated or
// damaged archive is told before anything runs; an entry that cannot be
// reached later (the archive cut short under the run) fails at its first
// read.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/dos/files/folder.h"

namespace platform::dos {

// The archive at `path`, its entries listed and checked; null with `error`
// saying what is wrong with it ("not a zip archive", "a zip archive cut
// short", "a zip archive with no file in it" ...).
std::shared_ptr<Folder> open_zip_folder(const std::string& path, std::string& error);

// The same for an archive already open as `file`, which it takes over (and
// closes, whatever happens).
std::shared_ptr<Folder> open_zip_folder(std::FILE* file, std::string& error);

}  // namespace platform::dos
