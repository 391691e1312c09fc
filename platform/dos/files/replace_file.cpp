#include "platform/dos/files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace platform::dos {

namespace {

// The directory part of `path` with its slash ("" for the current directory)
// and the name after it.
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Our temporary files beside `path` are named ".NAME.PID.SERIAL.tmp", in
// `path`'s directory.
std::string temporary_beside(const std::string& path) {
  static unsigned serial = 0;
  return directory_of(path) + "." + name_of(path) + "." + std::to_string(getpid()) + "." + std::to_string(serial++) +
         ".tmp";
}

// The process id in a temporary name of ours for `name`, if `entry` is one.
std::optional<pid_t> owner_of_temporary(std::string_view entry, std::string_view name) {
  std::string_view prefix = ".", suffix = ".tmp";
  if (entry.size() < 1 + name.size() + 1 || entry.substr(0, 1) != prefix || entry.substr(1, name.size()) != name ||
      entry.size() < suffix.size() || entry.substr(entry.size() - suffix.size()) != suffix)
    return std::nullopt;
  std::string_view rest = entry.substr(1 + name.size());
  rest.remove_suffix(suffix.size());
  // ".PID.SERIAL", both decimal.
  if (rest.empty() || rest[0] != '.') return std::nullopt;
  rest.remove_prefix(1);
  std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return std::nullopt;
  auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
  if (!digits(rest.substr(0, dot)) || !digits(rest.substr(dot + 1))) return std::nullopt;
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, pid);
  if (ec != std::errc() || pid <= 0) return std::nullopt;
  return pid;
}

// A run killed between naming its new file and renaming it leaves that file
// behind, with the answers in it: the next run removes those of processes
// that no longer exist, when they are files of this user.
void sweep_stale_temporaries(const std::string& path) {
  std::string dir = directory_of(path);
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  std::string name = name_of(path);
  while (dirent* e = readdir(d)) {
    std::optional<pid_t> pid = owner_of_temporary(e->d_name, name);
    if (!pid || *pid == getpid() || kill(*pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
      continue;
    unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The file at `path` (a symbolic link followed) is replaced only if this
// process may write it, as DOS's fopen refused a read-only file; root, whom
// the kernel lets write anything, goes by the mode bits. No regular file
// there (nothing, or a link to a device): the new one is made as any new
// file, read and write permission for all less the umask, so that a device's
// mode (0666 for /dev/null) is never passed on.
int may_replace(const std::string& path, mode_t& mode, std::optional<std::pair<uid_t, gid_t>>& owner) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno;
    st.st_mode = 0;
  }
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) {
    mode = 0666 & ~current_umask();
    return 0;
  }
  mode = st.st_mode & 07777;
  owner = std::pair{st.st_uid, st.st_gid};
  if (geteuid() == 0) return (st.st_mode & 0222) != 0 ? 0 : EACCES;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Gives the file the old one's owner and group: only root may give a file
// away; a member of the group may still keep the group. Failing both, the
// file is this user's.
void take_owner(int fd, const std::optional<std::pair<uid_t, gid_t>>& owner) {
  if (!owner || (owner->first == geteuid() && owner->second == getegid())) return;
  if (fchown(fd, owner->first, owner->second) != 0) {
    int ignored = fchown(fd, static_cast<uid_t>(-1), owner->second);
    (void)ignored;
  }
}

std::string folder_of(const std::string& path) {
  std::string dir = directory_of(path);
  return dir.empty() ? "." : dir;
}

// A file with no name in the directory of `path`: killed at any moment
// before it is named, the process leaves nothing of it behind. Only where it
// can be named later, through /proc or (for root) by its descriptor.
int open_unnamed_beside(const std::string& path) {
  int fd = open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 || geteuid() == 0 || access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0) return fd;
  close(fd);
  return -1;
}

// Gives the unnamed file `fd` a temporary name of ours beside `path`.
int name_beside(int fd, const std::string& path, std::string& temporary) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_beside(path);
    int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc, the privileged form.
    if (linked != 0 && errno == ENOENT) linked = linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0) {
      temporary = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Where the file system has no unnamed files: a named one from the start,
// readable by this user only until it is complete. A folder that is there
// but takes no new name (/proc) answers ENOENT, which would name the wrong
// fault: it cannot hold the file.
int create_beside(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_beside(path);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) temporary = name;
    if (fd >= 0 || errno != EEXIST) {
      struct stat st {};
      if (fd < 0 && errno == ENOENT && stat(folder_of(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        errno = EOPNOTSUPP;
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// Bytes gathered before they go to the file in one write.
constexpr std::size_t kWriteChunk = 64 * 1024;

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  sweep_stale_temporaries(path_);
  if ((error_ = may_replace(path_, mode_, owner_)) != 0) return;
  fd_ = open_unnamed_beside(path_);
  if (fd_ < 0) fd_ = create_beside(path_, temporary_);
  if (fd_ < 0) error_ = errno;
}

ReplacingFile::~ReplacingFile() {
  if (!done_) abandon();
}

bool ReplacingFile::write(std::string_view bytes) {
  if (error_ != 0 || done_) return false;
  if (pending_.size() + bytes.size() < kWriteChunk) {
    pending_ += bytes;
    return true;
  }
  // A piece as large as the buffer goes straight to the file, after what
  // came before it.
  if (!flush()) return false;
  if (!write_all(fd_, bytes)) error_ = errno;
  return error_ == 0;
}

bool ReplacingFile::write_at(std::size_t offset, std::string_view bytes) {
  if (error_ != 0 || done_ || !flush()) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReplacingFile::flush() {
  if (error_ == 0 && !write_all(fd_, pending_)) error_ = errno;
  pending_.clear();
  return error_ == 0;
}

void ReplacingFile::abandon() {
  done_ = true;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

int ReplacingFile::commit(void (*before_rename)()) {
  if (done_) return error_ != 0 ? error_ : EBADF;
  // The content reaches the disk before the name does, so that a crash cannot
  // leave an empty file under the old name.
  if (flush()) {
    take_owner(fd_, owner_);
    if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0) error_ = errno;
  }
  if (error_ == 0 && temporary_.empty()) error_ = name_beside(fd_, path_, temporary_);
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && close(fd) != 0 && error_ == 0) error_ = errno;
  if (error_ == 0 && before_rename != nullptr) before_rename();
  if (error_ == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_ == 0) temporary_.clear();
  abandon();
  return error_;
}

int replace_file(const std::string& path, std::string_view bytes, void (*before_rename)()) {
  ReplacingFile file(path);
  file.write(bytes);
  return file.commit(before_rename);
}

}  // namespace platform::dos
