#include "platform/libc/dos_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/files/replace_file.h"
#include "platform/dos/files/text_file.h"
#include "platform/runner/run_program.h"
#include "platform/text/cp437.h"
#include "platform/text/vformat.h"

namespace platform {

namespace {

// What the program wrote, as lines a terminal can show: code page 437 turned
// into UTF-8, carriage returns and other control bytes left out.
std::string readable_lines(std::string_view text) {
  std::string out;
  char glyph[4];
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b == '\n') {
      out += '\n';
    } else if (b >= 0x20) {
      out.append(glyph, cp437::put_utf8(cp437::kGlyphs[b], glyph));
    }
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Puts the file in place; when that fails, keeps the word of it and the
// content for the user.
bool commit(Machine& m, const TextFile& file) {
  int error = replace_file(file.name(), file.bytes());
  if (error == 0) return true;
  m.messages_after_exit.push_back(file.name() + " could not be written: " + std::strerror(error) +
                                  ". What it was to hold:\n" + readable_lines(file.text()));
  return false;
}

}  // namespace

void close_open_files(Machine& m) {
  for (const std::unique_ptr<dos::FILE>& stream : m.open_files) commit(m, stream->file);
  m.open_files.clear();
}

}  // namespace platform

namespace dos {

FILE* fopen(const char* name, const char* mode) {
  std::string_view how = mode;
  if (how != "w" && how != "w+" && how != "wt" && how != "w+t" && how != "wt+") return nullptr;
  platform::Machine& m = platform::current_machine();
  m.open_files.push_back(std::make_unique<FILE>(FILE{platform::TextFile(name)}));
  return m.open_files.back().get();
}

int fprintf(FILE* stream, const char* format, ...) {
  if (stream == nullptr) return -1;
  va_list args;
  va_start(args, format);
  std::string text = platform::vformat(format, args);
  va_end(args);
  stream->file.write(text);
  return static_cast<int>(text.size());
}

int fclose(FILE* stream) {
  platform::Machine& m = platform::current_machine();
  auto open = std::find_if(m.open_files.begin(), m.open_files.end(),
                           [stream](const std::unique_ptr<FILE>& f) { return f.get() == stream; });
  if (open == m.open_files.end()) return -1;
  bool written = platform::commit(m, (*open)->file);
  m.open_files.erase(open);
  return written ? 0 : -1;
}

}  // namespace dos
