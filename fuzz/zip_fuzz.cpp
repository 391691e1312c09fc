// The pack's zip reader on any bytes held in memory: see zip_checks.h.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/zip_checks.h"
#include "platform/dos/files/zip_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen takes no empty buffer
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  std::string error;
  std::shared_ptr<platform::dos::Folder> folder = platform::dos::open_zip_folder(file, error);
  fuzz_zip::check_opened(folder, error);
  if (folder) fuzz_zip::check_entries(*folder, 1024);  // about 4 MiB an entry
  return 0;
}
