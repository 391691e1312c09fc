// gets: DOS's buffered console input, with the caller's buffer as the limit.
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/process.h"
#include "platform/libc/conio_put.h"
#include "platform/libc/console.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace {

using platform::Process;

constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kScanLeft = 0x4B;

// One line being typed: the characters so far and their echo on the screen.
class LineEditor {
 public:
  LineEditor(Process& p, std::size_t capacity) : p_(p), capacity_(capacity) {}

  enum class Outcome { more, line_done, input_ended };

  // Takes one byte of input; `extended_scan` is set for an extended key.
  Outcome feed(unsigned char ch, std::optional<unsigned char> extended_scan = std::nullopt) {
    if (extended_scan) {
      if (*extended_scan == kScanLeft) rub_out();  // Left edits like Backspace; other keys do nothing
      return Outcome::more;
    }
    switch (ch) {
      case '\r':
        echo('\r');
        echo('\n');
        return Outcome::line_done;
      case 0x08:
      case 0x7F:
        rub_out();
        return Outcome::more;
      case kEsc:  // the line is cancelled and typing starts again
        while (!text_.empty()) rub_out();
        return Outcome::more;
      case kCtrlZ:
        return Outcome::input_ended;
      default:
        break;
    }
    if (ch < 0x20) return Outcome::more;  // other control characters are not stored
    if (text_.size() >= capacity_) {
      p_.machine.bell();  // full: refused, as DOS's buffered input does
      return Outcome::more;
    }
    text_.push_back(static_cast<char>(ch));
    echo(ch);
    return Outcome::more;
  }

  const std::string& text() const { return text_; }

 private:
  void echo(unsigned char ch) { platform::conio_put(p_, ch); }
  void rub_out() {
    if (text_.empty()) return;
    text_.pop_back();
    echo('\b');
    echo(' ');
    echo('\b');
  }

  Process& p_;
  std::size_t capacity_;
  std::string text_;
};

// Feeds one piped line (UTF-8) to the editor as if it were typed, then Enter.
LineEditor::Outcome feed_piped_line(LineEditor& editor, const std::string& line) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(line.data());
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t used = 0;
    char32_t cp = platform::utf8::decode(data + pos, line.size() - pos, used);
    pos += used == 0 ? line.size() - pos : used;
    if (cp == U'\r') continue;  // a CR LF file's carriage returns
    int b = cp < 0x20 ? static_cast<int>(cp) : platform::cp437::from_unicode(cp);
    if (b < 0) continue;  // no code page 437 form
    if (b == kEsc) continue;
    if (editor.feed(static_cast<unsigned char>(b)) == LineEditor::Outcome::input_ended)
      return LineEditor::Outcome::input_ended;
  }
  return editor.feed('\r');
}

}  // namespace

namespace dos {

char* gets_bounded(char* buffer, std::size_t size) {
  Process& p = platform::current_process();
  platform::Machine& m = p.machine;
  if (p.line_input.ended || size == 0) return nullptr;
  LineEditor editor(p, size - 1);
  LineEditor::Outcome outcome;
  if (m.host.line_input_is_piped()) {
    std::optional<std::string> line = m.read_piped_line();
    outcome = line ? feed_piped_line(editor, *line) : LineEditor::Outcome::input_ended;
  } else {
    do {
      unsigned char ch = static_cast<unsigned char>(getch());
      std::optional<unsigned char> scan;
      if (ch == 0) scan = static_cast<unsigned char>(getch());
      outcome = editor.feed(ch, scan);
    } while (outcome == LineEditor::Outcome::more);
  }
  if (outcome == LineEditor::Outcome::input_ended) {
    // Ctrl-Z: what precedes it is the last line; nothing more is read.
    p.line_input.ended = true;
    if (editor.text().empty()) return nullptr;
  }
  std::memcpy(buffer, editor.text().data(), editor.text().size());
  buffer[editor.text().size()] = '\0';
  return buffer;
}

}  // namespace dos
