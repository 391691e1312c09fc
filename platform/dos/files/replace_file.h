// Putting a file's whole new content in place so that a reader sees either
// the old file or the new one, never a part of either.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform::dos {

// A new file written beside `path`, which takes `path`'s name only when it is
// complete and on the disk (commit): an existing file is replaced whole or
// not at all, and any failure leaves it as it was, with no temporary name
// left behind. The content may come in pieces, as it is made.
//
//   ReplacingFile file("menu.png");
//   file.write(bytes);            // as often as needed
//   int error = file.commit();    // 0, or the errno of the first failure
//
// The binaries ignore SIGXFSZ, so that a file-size limit is a failure like
// any other (EFBIG) rather than the end of the process. The new file keeps the old one's permission bits, and its owner
// and group where the process may set them; a new file, or one that replaces something other than a regular file (a
// link to a device), gets read and write permission for all, less the umask. A file this process may not write is left
// alone (EACCES); for root that is a file without any write bit. A symbolic link at `path` is itself replaced (its
// target left untouched) but lends its target's permissions, and a hard link to the old file keeps the old content.
//
// Killed at any moment, the process leaves no copy of the content behind:
// the new file has no name until it is complete (O_TMPFILE), and the
// temporary name it then takes for the rename, if a kill falls just there,
// is removed by the next writer beside `path` once its process no longer
// exists.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path);
  // Abandons the new file unless it was committed.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Adds bytes to the new file; false once anything has failed (later writes
  // are then dropped, and commit tells the first failure).
  bool write(std::string_view bytes);
  bool write(const void* data, std::size_t size) {
    return write(std::string_view(static_cast<const char*>(data), size));
  }

  // Writes `bytes` over those at `offset` of what was written so far (a
  // count known only at the end, in a header); false as write.
  bool write_at(std::size_t offset, std::string_view bytes);

  // Puts the new file in place of `path`. Returns 0, or the errno of the step
  // that failed (the old file is then as it was). `before_rename`, when given,
  // is called once the new file is complete, just before it takes the old
  // one's place. Once only.
  int commit(void (*before_rename)() = nullptr);

  // The errno of the first failure so far, 0 while all is well.
  int error() const { return error_; }

 private:
  bool flush();
  void abandon();

  std::string path_;
  std::string temporary_;  // the new file's name beside `path_`, once it has one
  int fd_ = -1;
  int error_ = 0;
  bool done_ = false;
  mode_t mode_ = 0;                               // the permission bits it gets
  std::optional<std::pair<uid_t, gid_t>> owner_;  // the old file's owner and group, when there was one
  std::string pending_;                           // written but not yet sent to the file
};

// The whole content at once: ReplacingFile, write, commit.
int replace_file(const std::string& path, std::string_view bytes, void (*before_rename)() = nullptr);

}  // namespace platform::dos
