// What the zip reader's fuzz targets hold of an archive, however it came:
// opened or refused with a reason; every name it finds is the folder's own
// (no '/', '\\', NUL or ".."), found only for a name of the same letters;
// every entry reads to its end or a failure, never past what was asked, a
// second reader ending the first; a deeper folder holding some of the names
// is told in printable characters.
#pragma once

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/files/folder.h"
#include "platform/text/ascii.h"
#include "platform/text/shown_name.h"

namespace fuzz_zip {

// Names a pack holds, and some it should never give out.
inline constexpr std::array<std::string_view, 8> kNames = {"KA-01.ANS", "ka-02.ans", "NE-02.ANS", "A",
                                                           "..",        ".",         "a/b",       ""};

// Reads `file` to its end, a failure or `blocks` blocks of 4 KiB (a bomb's
// entry would go on for as long as its size; that is TYPE's to stream).
inline void read_some(platform::dos::FileReader& file, int blocks) {
  std::uint8_t block[4096];
  for (int i = 0; i < blocks; ++i) {
    long n = file.read(block, sizeof block);
    if (n < 0 || n == 0) return;
    if (n > static_cast<long>(sizeof block)) abort();
  }
}

// The result of opening an archive: a folder, or a reason.
inline void check_opened(const std::shared_ptr<platform::dos::Folder>& folder, const std::string& error) {
  if (!folder && error.empty()) abort();
  if (!folder) return;
  for (char c : error)
    if (static_cast<unsigned char>(c) < 0x20) abort();  // a reason is one line of text
}

// Every name looked up, every entry found read, up to `blocks` blocks each.
inline void check_entries(platform::dos::Folder& folder, int blocks) {
  std::unique_ptr<platform::dos::FileReader> before;
  for (std::string_view name : kNames) {
    std::optional<std::string> found = folder.find(name);
    if (!found) continue;
    if (!platform::text::ascii::same_letters(*found, name)) abort();
    if (found->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || *found == ".." || *found == ".")
      abort();
    std::unique_ptr<platform::dos::FileReader> reader = folder.open(*found);
    if (!reader) continue;
    if (before) {
      std::uint8_t byte;
      if (before->read(&byte, 1) > 0) abort();  // its turn is over
    }
    read_some(*reader, blocks);
    before = std::move(reader);
  }
  // A folder further down named for a message: a path ending in '/', each
  // of its parts as a message shows a name, which shows again as it is.
  std::optional<std::string> deeper = folder.deeper_folder_holding({kNames.begin(), kNames.end()});
  if (deeper) {
    if (deeper->empty() || deeper->back() != '/') abort();
    if (platform::text::shown_name(*deeper) != *deeper) abort();
  }
}

}  // namespace fuzz_zip
