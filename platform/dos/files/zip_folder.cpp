#include "platform/dos/files/zip_folder.h"

#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/files/real_folder.h"
#include "platform/text/ascii.h"
#include "platform/text/shown_name.h"

namespace platform::dos {

namespace {

// minizip's file functions over a stdio stream opened beforehand: the archive
// is opened (and checked to be a regular file) here, never by minizip from a
// name.
voidpf stream_open(voidpf opaque, const void*, int) { return opaque; }
uLong stream_read(voidpf, voidpf stream, void* buffer, uLong size) {
  return std::fread(buffer, 1, size, static_cast<std::FILE*>(stream));
}
uLong stream_write(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T stream_tell(voidpf, voidpf stream) {
  off_t at = ftello(static_cast<std::FILE*>(stream));
  return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}
long stream_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  if (offset > static_cast<ZPOS64_T>(INT64_MAX)) return -1;
  int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
  return fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}
int stream_close(voidpf, voidpf stream) { return std::fclose(static_cast<std::FILE*>(stream)); }
int stream_error(voidpf, voidpf stream) { return std::ferror(static_cast<std::FILE*>(stream)); }

// The open archive. minizip reads one entry at a time; `generation` counts
// the entries opened, so that a reader knows when another has taken over.
struct Archive {
  explicit Archive(unzFile z) : zip(z) {}
  ~Archive() { unzClose(zip); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  unzFile zip;
  unsigned long generation = 0;
};

class EntryReader : public FileReader {
 public:
  explicit EntryReader(std::shared_ptr<Archive> archive)
      : archive_(std::move(archive)), generation_(archive_->generation) {}
  ~EntryReader() override {
    if (!ended_ && current()) unzCloseCurrentFile(archive_->zip);
  }
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  long read(std::uint8_t* buffer, std::size_t size) override {
    if (ended_) return 0;
    if (!current()) return -1;
    int n = unzReadCurrentFile(archive_->zip, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (n > 0) return n;
    ended_ = true;
    // At the end, the CRC tells whether these were the bytes stored.
    int closed = unzCloseCurrentFile(archive_->zip);
    return n == 0 && closed == UNZ_OK ? 0 : -1;
  }

 private:
  bool current() const { return archive_->generation == generation_; }

  std::shared_ptr<Archive> archive_;
  unsigned long generation_;
  bool ended_ = false;
};

// An entry whose bytes can no longer be reached.
class UnreadableEntry : public FileReader {
 public:
  long read(std::uint8_t*, std::size_t) override { return -1; }
};

// One entry at the folder's level.
struct Entry {
  std::string name;
  unz64_file_pos position{};
  bool readable = false;  // a regular file, stored or deflated, not encrypted
};

// A file of the archive in a folder below the one read: the folder's path
// from the archive's top ("a/b/") and the file's name.
struct DeeperFile {
  std::string folder;
  std::string name;
};

class ZipFolder : public Folder {
 public:
  ZipFolder(std::shared_ptr<Archive> archive, std::vector<Entry> entries, std::vector<DeeperFile> deeper)
      : archive_(std::move(archive)), entries_(std::move(entries)), deeper_(std::move(deeper)) {}

  std::optional<std::string> find(std::string_view name) override {
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return std::nullopt;
    const Entry* found = nullptr;
    for (const Entry& e : entries_) {
      if (e.name == name) return e.name;
      if (text::ascii::same_letters(e.name, name) && (found == nullptr || e.name < found->name)) found = &e;
    }
    if (found == nullptr) return std::nullopt;
    return found->name;
  }

  std::unique_ptr<FileReader> open(const std::string& entry) override {
    auto e = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.name == entry; });
    if (e == entries_.end() || !e->readable) return nullptr;
    ++archive_->generation;
    // The entry was whole when the archive was opened: one that cannot be
    // reached now (the archive cut short or rewritten since) is a read that
    // fails, not a file that may not be read.
    if (unzGoToFilePos64(archive_->zip, &e->position) != UNZ_OK || unzOpenCurrentFile(archive_->zip) != UNZ_OK)
      return std::make_unique<UnreadableEntry>();
    return std::make_unique<EntryReader>(archive_);
  }

  std::optional<std::string> deeper_folder_holding(const std::vector<std::string_view>& names) override {
    // Each folder's count of the names, in the archive's order of folders.
    std::vector<std::pair<std::string_view, int>> counts;
    for (const DeeperFile& f : deeper_) {
      bool named = std::any_of(names.begin(), names.end(),
                               [&](std::string_view n) { return text::ascii::same_letters(f.name, n); });
      if (!named) continue;
      auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == f.folder; });
      if (at == counts.end())
        counts.emplace_back(f.folder, 1);
      else
        ++at->second;
    }
    if (counts.empty()) return std::nullopt;
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return std::string(most->first);
  }

 private:
  std::shared_ptr<Archive> archive_;
  std::vector<Entry> entries_;
  std::vector<DeeperFile> deeper_;
};

// An entry's name as its parts, '\\' taken as '/' as some DOS zippers wrote
// it, "." and empty parts left out; nullopt for a name that must never be
// used: a NUL in it, an absolute path, a drive letter, a ".." part.
struct EntryPath {
  std::vector<std::string> parts;
  bool directory = false;
};

std::optional<EntryPath> entry_path(std::string name) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.starts_with('/')) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && text::ascii::is_letter(name[0])) return std::nullopt;
  EntryPath path;
  path.directory = name.ends_with('/');
  std::string_view rest = name;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") path.parts.emplace_back(part);
  }
  if (path.parts.empty()) return std::nullopt;
  return path;
}

// What an archive made on a Mac holds beside the files: never a piece.
constexpr std::string_view kMacMetadata = "__MACOSX";

// The Unix file type in the upper half of the external attributes, where the
// archive was made on Unix ("version made by" 3).
constexpr unsigned long kMadeOnUnix = 3;
constexpr unsigned long kUnixTypeMask = 0170000;
constexpr unsigned long kUnixSymlink = 0120000;
constexpr unsigned long kEncrypted = 1;  // general purpose flag bit 0
constexpr unsigned long kStored = 0, kDeflated = 8;

bool readable_file(const unz_file_info64& info, const EntryPath& path) {
  bool symlink = (info.version >> 8) == kMadeOnUnix && ((info.external_fa >> 16) & kUnixTypeMask) == kUnixSymlink;
  bool method_known = info.compression_method == kStored || info.compression_method == kDeflated;
  return !path.directory && !symlink && (info.flag & kEncrypted) == 0 && method_known;
}

struct Listed {
  EntryPath path;
  unz64_file_pos position;
  bool readable;
  std::string raw_name;
};

// What an archive's last bytes say, read before minizip reads it, which
// takes a cut end record for a whole one (it reads the missing fields as
// zeros: no entries) and tells no reason when it fails.
const char* const kNotAZip = "not a zip archive";
const char* const kCutShort = "a zip archive cut short";

// The end of central directory record: its signature, its length without
// the comment that ends it, the longest comment, and its fields.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 65535;
constexpr std::size_t kDiskAt = 4, kListDiskAt = 6, kEntriesHereAt = 8, kEntriesAt = 10, kCommentLengthAt = 20;
constexpr std::uint16_t kZip64Field = 0xffff;  // the value is in the zip64 record
// What a zip archive starts with: a local file header, the end record of an
// empty one, or the mark of the first part of one split across disks.
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kSplitSignature = 0x08074b50;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }

bool read_at(std::FILE* file, off_t at, std::uint8_t* buffer, std::size_t size) {
  return fseeko(file, at, SEEK_SET) == 0 && std::fread(buffer, 1, size, file) == size;
}

// Empty when the archive's end record is there whole and says it is one
// archive with files in it; else why it cannot be read.
std::string check_end(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return kNotAZip;
  off_t size = ftello(file);
  if (size < 0) return kNotAZip;
  std::uint8_t first[4] = {};
  if (size >= 4 && !read_at(file, 0, first, sizeof first)) return "it cannot be read";
  std::size_t tail_size = static_cast<std::size_t>(std::min<off_t>(size, kEndRecordSize + kLongestComment));
  std::vector<std::uint8_t> tail(tail_size);
  if (!read_at(file, size - static_cast<off_t>(tail_size), tail.data(), tail_size)) return "it cannot be read";
  std::rewind(file);

  // The last signature in the file is the record's: it must fit, its comment
  // too. (Bytes after the comment are let be, as every reader does.)
  for (std::size_t at = tail_size < 4 ? 0 : tail_size - 4 + 1; at-- > 0;) {
    if (le32(&tail[at]) != kEndSignature) continue;
    if (at + kEndRecordSize > tail_size) return kCutShort;
    const std::uint8_t* record = &tail[at];
    if (at + kEndRecordSize + le16(record + kCommentLengthAt) > tail_size) return kCutShort;
    auto field = [&](std::size_t offset) { return le16(record + offset); };
    auto one_disk = [](std::uint16_t disk) { return disk == 0 || disk == kZip64Field; };
    bool same_count = field(kEntriesHereAt) == field(kEntriesAt) || field(kEntriesHereAt) == kZip64Field ||
                      field(kEntriesAt) == kZip64Field;
    if (!one_disk(field(kDiskAt)) || !one_disk(field(kListDiskAt)) || !same_count)
      return "one part of a zip archive split across disks";
    if (field(kEntriesAt) == 0) return "a zip archive with no file in it";
    return {};
  }
  // No end record: a zip archive's start with nothing of its end is one cut
  // short (or the first part of a split one).
  std::uint32_t start = le32(first);
  if (start == kSplitSignature) return "one part of a zip archive split across disks";
  if (start == kLocalSignature || start == kEndSignature) return kCutShort;
  return kNotAZip;
}

// Every usable entry of the archive, in its order; false with `error` when
// its list is damaged.
bool list_entries(unzFile zip, std::vector<Listed>& out, std::string& error) {
  unz_global_info64 global;
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
    error = "its list of files is damaged or cut short";
    return false;
  }
  if (global.number_entry == 0) return true;
  std::vector<char> name(65536 + 1);  // a name's length is 16 bits
  int step = unzGoToFirstFile(zip);
  for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string raw(name.data(), std::min<std::size_t>(info.size_filename, name.size() - 1));
    std::optional<EntryPath> path = entry_path(raw);
    if (!path || path->parts[0] == kMacMetadata) continue;
    Listed entry{*path, {}, readable_file(info, *path), std::move(raw)};
    if (unzGetFilePos64(zip, &entry.position) != UNZ_OK) break;
    out.push_back(std::move(entry));
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) {
    error = "its list of files is damaged or cut short";
    return false;
  }
  return true;
}

// When every entry is inside one folder at the top, as many packs are made,
// that folder is the one the pieces are in: true when it was entered.
bool enter_the_one_top_folder(std::vector<Listed>& entries) {
  if (entries.empty()) return false;
  const std::string& top = entries[0].path.parts[0];
  for (const Listed& e : entries) {
    bool inside = e.path.parts.size() >= 2 || e.path.directory;
    if (!inside || e.path.parts[0] != top) return false;
  }
  std::vector<Listed> inner;
  for (Listed& e : entries) {
    if (e.path.parts.size() < 2) continue;
    e.path.parts.erase(e.path.parts.begin());
    inner.push_back(std::move(e));
  }
  entries = std::move(inner);
  return true;
}

// The files further down than the folder read, `read_at` being that folder's
// path from the top ("" or "top/").
std::vector<DeeperFile> deeper_files(const std::vector<Listed>& entries, const std::string& read_at) {
  std::vector<DeeperFile> deeper;
  for (const Listed& e : entries) {
    if (e.path.directory || e.path.parts.size() < 2) continue;
    std::string folder = read_at;
    for (std::size_t i = 0; i + 1 < e.path.parts.size(); ++i) folder += text::shown_name(e.path.parts[i]) + "/";
    deeper.push_back({std::move(folder), e.path.parts.back()});
  }
  return deeper;
}

}  // namespace

std::shared_ptr<Folder> open_zip_folder(std::FILE* file, std::string& error) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = stream_open;
  functions.zread_file = stream_read;
  functions.zwrite_file = stream_write;
  functions.ztell64_file = stream_tell;
  functions.zseek64_file = stream_seek;
  functions.zclose_file = stream_close;
  functions.zerror_file = stream_error;
  functions.opaque = file;
  error = check_end(file);
  if (!error.empty()) {
    std::fclose(file);
    return nullptr;
  }
  unzFile zip = unzOpen2_64("pack", &functions);  // closes the stream when it fails
  if (zip == nullptr) {
    error = "its end record is damaged";
    return nullptr;
  }
  auto archive = std::make_shared<Archive>(zip);
  std::vector<Listed> listed;
  if (!list_entries(zip, listed, error)) return nullptr;
  std::string read_at = listed.empty() ? std::string() : text::shown_name(listed[0].path.parts[0]) + "/";
  if (!enter_the_one_top_folder(listed)) read_at.clear();

  std::vector<Entry> entries;
  for (const Listed& e : listed) {
    // A folder inside the pack is there, but is no file to read.
    bool own = e.path.parts.size() == 1;
    if (own && e.readable) {
      // Its local header, which the list points to, must be there and agree.
      if (unzGoToFilePos64(zip, &e.position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
        error = "the entry '" + text::shown_name(e.raw_name) + "' is damaged";
        return nullptr;
      }
      unzCloseCurrentFile(zip);
    }
    entries.push_back({e.path.parts[0], e.position, own && e.readable});
  }
  return std::make_shared<ZipFolder>(std::move(archive), std::move(entries), deeper_files(listed, read_at));
}

std::shared_ptr<Folder> open_zip_folder(const std::string& path, std::string& error) {
  int fd = open_regular_file(path);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
  if (file == nullptr) {
    if (fd >= 0) close(fd);
    error = "not a file that can be read";
    return nullptr;
  }
  return open_zip_folder(file, error);
}

}  // namespace platform::dos
