// The current directory as a folder: names in any letter case, only regular
// files read.
#include "platform/dos/files/real_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/files/any_case_name.h"

namespace platform::dos {

namespace {

// Reads an open file descriptor, which it closes at the end.
class DescriptorReader : public FileReader {
 public:
  explicit DescriptorReader(int fd) : fd_(fd) {}
  ~DescriptorReader() override { close(fd_); }
  DescriptorReader(const DescriptorReader&) = delete;
  DescriptorReader& operator=(const DescriptorReader&) = delete;

  long read(std::uint8_t* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;
};

class CurrentDirectory : public Folder {
 public:
  std::optional<std::string> find(std::string_view name) override {
    // A name with a directory part is not looked up: the folder's own
    // entries only.
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return std::nullopt;
    return find_any_case(name);
  }

  std::unique_ptr<FileReader> open(const std::string& entry) override {
    int fd = open_regular_file(entry);
    if (fd < 0) return nullptr;
    return std::make_unique<DescriptorReader>(fd);
  }
};

}  // namespace

int open_regular_file(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::shared_ptr<Folder> current_directory() { return std::make_shared<CurrentDirectory>(); }

}  // namespace platform::dos
