// A folder the interpreter reads files from: the current directory, or a
// pack's zip archive standing in for it. TYPE and the viewer's check of the
// pack see only this, whichever it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// One file being read, front to back.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Up to `size` bytes into `buffer`: how many were read, 0 at the end, -1
  // when the rest cannot be read (an I/O error, damaged compressed data).
  virtual long read(std::uint8_t* buffer, std::size_t size) = 0;
};

class Folder {
 public:
  virtual ~Folder() = default;
  // The entry named `name` without regard to letter case, as DOS looked names
  // up: the exact spelling when there is one, else the first in byte order of
  // those that match; nullopt when there is none.
  virtual std::optional<std::string> find(std::string_view name) = 0;
  // The entry `entry` (as find gave it) opened for reading; null when it is
  // not a regular file that can be read (a directory, a device, a link, an
  // encrypted entry). Only one reader is open at a time: opening another ends
  // the one before, whose reads then fail.
  virtual std::unique_ptr<FileReader> open(const std::string& entry) = 0;
  // For an archive, which is read at its top or in the one folder there: the
  // folder further inside it (its path from the archive's top, ending in '/')
  // that holds the most files named as one of `names`, in any letter case;
  // nullopt when no such folder holds any, and always for a folder on disc,
  // whose own folders can be given as they are.
  virtual std::optional<std::string> deeper_folder_holding(const std::vector<std::string_view>& names) {
    (void)names;
    return std::nullopt;
  }
};

}  // namespace platform::dos
