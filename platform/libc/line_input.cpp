// gets: DOS's buffered console input, with the caller's buffer as the limit.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/process.h"
#include "platform/libc/conio_put.h"
#include "platform/libc/console.h"
#include "platform/machine/pc_keyboard.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace {

using platform::dos::PipedLines;
using platform::dos::Process;

using platform::text::ascii::kCtrlC;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kCtrlJ = 0x0A;
constexpr unsigned char kCtrlT = 0x14;
constexpr unsigned char kCtrlU = 0x15;
using platform::text::ascii::kCtrlZ;
using platform::text::ascii::kEsc;
constexpr unsigned char kScanLeft = 0x4B;
constexpr unsigned char kScanF6 = 0x40;
constexpr int kTabStop = 8;

// One line being typed: the bytes so far and their echo on the screen. As in
// DOS, a control code is stored as one byte but echoed as ^ and its letter,
// and a Tab as blanks to the next tab stop, so each byte remembers how many
// columns its echo took, for Backspace to take them back.
class LineEditor {
 public:
  LineEditor(Process& p, std::size_t capacity) : p_(p), capacity_(capacity) {}

  enum class Outcome { more, line_done, input_ended };

  // Takes one byte of input; `extended_scan` is set for an extended key.
  // Ctrl-Z (or F6) is stored and echoed as ^Z like any control code; only
  // once the line is ended does it end the input (see gets_bounded).
  Outcome feed(unsigned char ch, std::optional<unsigned char> extended_scan = std::nullopt) {
    if (extended_scan) {
      if (*extended_scan == kScanLeft) rub_out();  // Left edits like Backspace
      if (*extended_scan == kScanF6) store(kCtrlZ);
      return Outcome::more;  // other keys do nothing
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
      case kCtrlC:  // the break key is the display's to act on; never stored
      case kCtrlJ:  // Ctrl-Enter: the line goes on, nothing stored
        return Outcome::more;
      default:
        break;
    }
    store(ch);
    return Outcome::more;
  }

  // A character typed that no byte stands for: refused like one that does not
  // fit.
  void refuse() { p_.machine.bell(); }

  const std::string& text() const { return text_; }

 private:
  void store(unsigned char ch) {
    if (text_.size() >= capacity_) {
      refuse();  // full: refused, as DOS's buffered input does
      return;
    }
    text_.push_back(static_cast<char>(ch));
    widths_.push_back(echo_stored(ch));
  }

  // Echoes a stored byte; returns the columns it took.
  int echo_stored(unsigned char ch) {
    if (ch == kTab) {
      int columns = kTabStop - p_.machine.vga.cursor_col() % kTabStop;
      for (int i = 0; i < columns; ++i) echo(' ');
      return columns;
    }
    // ^T and ^U showed their own glyphs (¶ and §) in DOS's echo.
    if (ch < 0x20 && ch != kCtrlT && ch != kCtrlU) {
      echo('^');
      echo(static_cast<unsigned char>(ch + 0x40));
      return 2;
    }
    echo(ch);
    return 1;
  }

  void echo(unsigned char ch) { platform::libc::conio_put(p_, ch); }

  void rub_out() {
    if (text_.empty()) return;
    for (int i = 0; i < widths_.back(); ++i) {
      echo('\b');
      echo(' ');
      echo('\b');
    }
    text_.pop_back();
    widths_.pop_back();
  }

  Process& p_;
  std::size_t capacity_;
  std::string text_;
  std::vector<int> widths_;  // the echo's columns of each byte of text_
};

// Feeds one piped line (UTF-8) to the editor as if it were typed, then Enter:
// a control byte as the key that makes it, a character as its code page 437
// byte, refused when it has none or that byte is a control code.
LineEditor::Outcome feed_piped_line(LineEditor& editor, const std::string& line) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(line.data());
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t used = 0;
    char32_t cp = platform::text::utf8::decode(data + pos, line.size() - pos, used);
    pos += used == 0 ? line.size() - pos : used;
    if (cp == U'\r' || cp == kEsc) continue;  // a CR LF file's carriage returns; no Esc cancels a piped line
    if (cp == platform::text::utf8::kReplacement) continue;  // malformed bytes are no character
    std::optional<platform::machine::Key> typed;
    if (cp < 0x20)
      typed = platform::machine::Key{static_cast<std::uint8_t>(cp), 0};
    else
      typed = platform::machine::typed_character(cp);
    if (!typed) {
      editor.refuse();
      continue;
    }
    // A file's Ctrl-Z is its end: what precedes it is the last line.
    if (typed->ascii == kCtrlZ) return LineEditor::Outcome::input_ended;
    editor.feed(typed->ascii);
  }
  return editor.feed('\r');
}

// The next line of the piped standard input, without its line end; nullopt
// once it has ended. Frames, keys and signals go on while it has nothing yet.
std::optional<std::string> read_piped_line(Process& p) {
  if (!p.line_input.piped) p.line_input.piped.emplace(p.settings.standard_input);
  PipedLines& piped = *p.line_input.piped;
  while (!piped.ready()) {
    p.machine.wait_for_input(piped.fd());
    piped.read();
  }
  return piped.take();
}

// Reads typed keys into the editor until the line ends.
LineEditor::Outcome read_typed_line(platform::machine::Machine& m, LineEditor& editor) {
  struct ReadingLine {
    explicit ReadingLine(platform::machine::Keyboard& k) : keyboard(k) { keyboard.set_reading_line(true); }
    ~ReadingLine() { keyboard.set_reading_line(false); }
    platform::machine::Keyboard& keyboard;
  } reading(m.keyboard);
  LineEditor::Outcome outcome = LineEditor::Outcome::more;
  do {
    while (!m.keyboard.has_input()) m.wait_for_key();
    if (m.keyboard.take_refused()) {
      editor.refuse();
      continue;
    }
    unsigned char ch = static_cast<unsigned char>(platform::libc::getch());
    std::optional<unsigned char> scan;
    if (ch == 0) scan = static_cast<unsigned char>(platform::libc::getch());
    outcome = editor.feed(ch, scan);
  } while (outcome == LineEditor::Outcome::more);
  return outcome;
}

}  // namespace

namespace platform::libc {

char* gets_bounded(char* buffer, std::size_t size) {
  Process& p = dos::current_process();
  machine::Machine& m = p.machine;
  if (p.line_input.ended || size == 0) return nullptr;
  LineEditor editor(p, size - 1);
  LineEditor::Outcome outcome;
  if (p.settings.standard_input >= 0) {
    std::optional<std::string> line = read_piped_line(p);
    outcome = line ? feed_piped_line(editor, *line) : LineEditor::Outcome::input_ended;
  } else {
    outcome = read_typed_line(m, editor);
  }
  // Ctrl-Z, typed in the line or met in a piped file, ends the input: what
  // precedes it is the last line, and nothing more is read.
  std::string line = editor.text();
  if (std::size_t end = line.find(static_cast<char>(kCtrlZ)); end != std::string::npos) {
    line.resize(end);
    outcome = LineEditor::Outcome::input_ended;
  }
  if (outcome == LineEditor::Outcome::input_ended) {
    p.line_input.ended = true;
    if (line.empty()) return nullptr;
  }
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = '\0';
  return buffer;
}

}  // namespace platform::libc
