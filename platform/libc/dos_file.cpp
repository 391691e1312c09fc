/*
 * Keeps each stream a program writes as an entry in the process's open_files, which owns it. fopen
 * adds the entry, fprintf appends formatted text to it, and fclose or close_open_files passes its
 * bytes to commit, which replaces the file whole. A pointer from fopen is good until one of those
 * two drops the entry.
 */
#include "platform/libc/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/files/replace_file.h"
#include "platform/dos/files/text_file.h"
#include "platform/dos/process.h"
#include "platform/text/cp437.h"
#include "platform/text/vformat.h"

namespace platform::libc {

namespace {

// Why a file could not be written, in DOS's words where DOS had them.
std::string reason(int error) {
  if (error == EACCES || error == EPERM) return "Access denied";
  return std::strerror(error);
}

// Puts the file in place; when that fails, keeps the word of it and the
// content for the user.
bool commit(dos::Process& p, const dos::TextFile& file) {
  int error = dos::replace_file(file.name(), file.bytes());
  if (error == 0) return true;
  p.messages_after_exit.push_back(file.name() + " could not be written: " + reason(error) + ". What it was to hold:\n" +
                                  text::cp437::readable_lines(file.text()));
  return false;
}

}  // namespace

void close_open_files(dos::Process& p) {
  // The result of commit can be ignored: a failure has already queued its message with the
  // content.
  for (const std::unique_ptr<dos::FILE>& stream : p.open_files) commit(p, stream->file);
  p.open_files.clear();
}

FILE* fopen(const char* name, const char* mode) {
  std::string_view how = mode;
  if (how != "w" && how != "w+" && how != "wt" && how != "w+t" && how != "wt+") return nullptr;
  dos::Process& p = dos::current_process();
  // Each stream has its own allocation, so its address holds while open_files grows or loses
  // others.
  p.open_files.push_back(std::make_unique<FILE>(FILE{dos::TextFile(name)}));
  return p.open_files.back().get();
}

int fprintf(FILE* stream, const char* format, ...) {
  if (stream == nullptr) return -1;
  va_list args;
  va_start(args, format);
  std::string text = text::vformat(format, args);
  va_end(args);
  stream->file.write(text);
  return static_cast<int>(text.size());
}

int fclose(FILE* stream) {
  dos::Process& p = dos::current_process();
  // Matched by address alone, so a null or unlisted pointer gives -1 without being dereferenced.
  auto open = std::find_if(p.open_files.begin(), p.open_files.end(),
                           [stream](const std::unique_ptr<FILE>& f) { return f.get() == stream; });
  if (open == p.open_files.end()) return -1;
  // Commit comes before erase, which destroys the stream it reads.
  bool written = commit(p, (*open)->file);
  p.open_files.erase(open);
  return written ? 0 : -1;
}

}  // namespace platform::libc
