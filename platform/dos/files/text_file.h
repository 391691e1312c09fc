// A file a program writes in text mode, as the DOS C library wrote one: every
// line feed goes to the file as CR LF, every other byte unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform::dos {

// The content is gathered as the program writes and put in place whole when
// the file is closed (see replace_file.h); nothing is read back.
class TextFile {
 public:
  explicit TextFile(std::string name) : name_(std::move(name)) {}

  void write(std::string_view text) { text_ += text; }

  const std::string& name() const { return name_; }
  // What the program wrote, before the line feeds were translated.
  const std::string& text() const { return text_; }
  // The bytes that go to the file.
  std::string bytes() const;

 private:
  std::string name_;
  std::string text_;
};

// The C library's stream as a program holds it (through a pointer only, see
// dos_file.h): one text file being written.
struct FILE {
  TextFile file;
};

}  // namespace platform::dos
