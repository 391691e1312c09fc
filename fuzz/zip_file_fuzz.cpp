// The pack's zip reader on a real file, as the viewer opens a pack named on
// its command line (by its path, through the checks that it is a regular
// file), and that file cut short or overwritten while the archive is open,
// as a download still being written or a disk that fills leaves it. The
// input's first two bytes say where the file is cut after the opening (0:
// never) and which byte is overwritten; the rest is the file. The
// properties are zip_checks.h's, before and after; each entry is read for
// 64 KiB at most (the target in memory inflates bombs further), so that a
// run stays quick.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/zip_checks.h"
#include "platform/dos/files/zip_folder.h"

namespace {
constexpr int kBlocks = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t cut = data[0], overwrite = data[1];
  data += 2;
  size -= 2;
  // A name of the process's own (libFuzzer's workers run side by side) in
  // the temporary folder, removed after each input.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("zelk-zip-file-fuzz." + std::to_string(getpid()) + ".zip")).string();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) abort();
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  std::string error;
  std::shared_ptr<platform::dos::Folder> folder = platform::dos::open_zip_folder(path, error);
  fuzz_zip::check_opened(folder, error);
  if (folder) {
    fuzz_zip::check_entries(*folder, kBlocks);
    if (overwrite != 0 && size > 0 && pwrite(fd, &overwrite, 1, static_cast<off_t>(overwrite * size / 256)) != 1)
      abort();
    if (cut != 0 && ftruncate(fd, static_cast<off_t>(cut * size / 256)) != 0) abort();
    fuzz_zip::check_entries(*folder, kBlocks);
  }
  close(fd);
  unlink(path.c_str());
  return 0;
}
