// gets: DOS's buffered console input, with the caller's buffer as the limit.
#include <cstring>
#include <optional>
#include <string>
#include <utility>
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
constexpr unsigned char kCtrlF = 0x06;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kCtrlJ = 0x0A;
constexpr unsigned char kCtrlT = 0x14;
constexpr unsigned char kCtrlU = 0x15;
using platform::text::ascii::kCtrlZ;
using platform::text::ascii::kEsc;
constexpr int kTabStop = 8;

// The extended keys that edit a line, by scan code.
constexpr unsigned char kScanF1 = 0x3B;  // copy one character of the template
constexpr unsigned char kScanF2 = 0x3C;  // copy the template up to the next key's character
constexpr unsigned char kScanF3 = 0x3D;  // copy the rest of the template
constexpr unsigned char kScanF4 = 0x3E;  // skip the template up to the next key's character
constexpr unsigned char kScanF5 = 0x3F;  // the line so far becomes the template; start again
constexpr unsigned char kScanF6 = 0x40;  // Ctrl-Z
constexpr unsigned char kScanF7 = 0x41;  // a 00h byte
constexpr unsigned char kScanLeft = 0x4B;
constexpr unsigned char kScanRight = 0x4D;
constexpr unsigned char kScanIns = 0x52;
constexpr unsigned char kScanDel = 0x53;

// One line being typed: the bytes so far and their echo on the screen, and
// DOS's template, the previous line, with the place in it that the copy keys
// take from. As in DOS, a control code is stored as one byte but echoed as ^
// and its letter, and a Tab as blanks to the next tab stop, so each byte
// remembers how many columns its echo took, for Backspace to take them back.
// Typing over the template moves its place on, as if the key had replaced
// that character; in insert mode the place stays.
class LineEditor {
 public:
  LineEditor(Process& p, std::size_t capacity, std::string template_line)
      : p_(p),
        capacity_(capacity),
        start_column_(p.machine.vga.cursor_col() - (p.conio.left - 1)),
        template_(std::move(template_line)) {}

  enum class Outcome { more, line_done, input_ended };

  // Takes one byte of input; `extended_scan` is set for an extended key.
  // Ctrl-Z (or F6) is stored and echoed as ^Z like any control code; only
  // once the line is ended does it end the input (see gets_bounded).
  Outcome feed(unsigned char ch, std::optional<unsigned char> extended_scan = std::nullopt) {
    bool first = line_start_;
    line_start_ = false;
    if (awaiting_ != Awaiting::nothing) {
      Awaiting awaited = awaiting_;
      awaiting_ = Awaiting::nothing;
      if (extended_scan) return Outcome::more;  // a key with no character finds nothing
      if (std::optional<std::size_t> n = distance_to(ch)) {
        if (awaited == Awaiting::copy_to)
          copy(*n);
        else
          template_pos_ += *n;
      }
      return Outcome::more;
    }
    if (extended_scan) {
      edit_key(*extended_scan);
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
      case kEsc:  // the line is cancelled and typing starts again below
        echo('\\');
        start_again();
        return Outcome::more;
      case kCtrlJ:  // the echo goes on on the next row; nothing stored
        // A line feed that starts a line is the rest of a CR LF: dropped.
        if (!first) {
          echo('\r');
          echo('\n');
        }
        return Outcome::more;
      case kCtrlC:  // the break key is the display's to act on; never stored
      case kCtrlF:  // ignored, as DOS did
        return Outcome::more;
      default:
        break;
    }
    type(ch);
    return Outcome::more;
  }

  // A character typed that no byte stands for: refused like one that does not
  // fit.
  void refuse() {
    awaiting_ = Awaiting::nothing;
    p_.machine.bell();
  }

  // The line, which is also the next line's template.
  const std::string& text() const { return text_; }

 private:
  enum class Awaiting { nothing, copy_to, skip_to };

  void edit_key(unsigned char scan) {
    switch (scan) {
      case kScanF1:
      case kScanRight:
        copy(1);
        break;
      case kScanF2:
        awaiting_ = Awaiting::copy_to;
        break;
      case kScanF3:
        copy(template_.size() - template_pos_);
        break;
      case kScanF4:
        awaiting_ = Awaiting::skip_to;
        break;
      case kScanF5:
        echo('@');
        template_ = text_;
        start_again();
        break;
      case kScanF6:
        type(kCtrlZ);
        break;
      case kScanF7:
        type(0x00);
        break;
      case kScanLeft:
        rub_out();
        break;
      case kScanIns:
        inserting_ = !inserting_;
        break;
      case kScanDel:
        if (template_pos_ < template_.size()) ++template_pos_;
        break;
      default:
        break;  // other keys do nothing
    }
  }

  // The bound is on what the line keeps; the end of input fits beyond it, so
  // that Ctrl-Z ends the input however full the line is.
  bool fits(unsigned char ch) const { return text_.size() < capacity_ + (ch == kCtrlZ ? 1 : 0); }

  // A character typed: stored, or refused when the line is full.
  void type(unsigned char ch) {
    if (!fits(ch)) {
      p_.machine.bell();  // full: refused, as DOS's buffered input does
      return;
    }
    store(ch);
    if (!inserting_ && template_pos_ < template_.size()) ++template_pos_;
  }

  // Up to `n` characters of the template, from its place on, while they fit.
  void copy(std::size_t n) {
    inserting_ = false;
    for (; n > 0 && template_pos_ < template_.size(); --n) {
      auto ch = static_cast<unsigned char>(template_[template_pos_]);
      if (!fits(ch)) break;
      store(ch);
      ++template_pos_;
    }
  }

  // How far the template's next `ch` after its place is: the characters up
  // to it. The character at the place itself is not looked at.
  std::optional<std::size_t> distance_to(unsigned char ch) const {
    if (template_pos_ >= template_.size()) return std::nullopt;
    std::size_t at = template_.find(static_cast<char>(ch), template_pos_ + 1);
    if (at == std::string::npos) return std::nullopt;
    return at - template_pos_;
  }

  void store(unsigned char ch) {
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

  // Backspace: the last byte and its echo taken back, and the template's
  // place with it (even on an empty line), unless inserting.
  void rub_out() {
    if (!text_.empty()) {
      for (int i = 0; i < widths_.back(); ++i) {
        echo('\b');
        echo(' ');
        echo('\b');
      }
      text_.pop_back();
      widths_.pop_back();
    }
    if (!inserting_ && template_pos_ > 0) --template_pos_;
  }

  // Esc and F5: an empty line on the next row, from the column the input
  // started at, the template read from its start.
  void start_again() {
    echo('\r');
    echo('\n');
    for (int i = 0; i < start_column_; ++i) echo(' ');
    text_.clear();
    widths_.clear();
    template_pos_ = 0;
    inserting_ = false;
    line_start_ = true;
  }

  Process& p_;
  std::size_t capacity_;
  int start_column_;  // in the window
  std::string text_;
  std::vector<int> widths_;  // the echo's columns of each byte of text_
  std::string template_;
  std::size_t template_pos_ = 0;
  bool inserting_ = false;
  bool line_start_ = true;  // nothing read since the line started
  Awaiting awaiting_ = Awaiting::nothing;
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
  LineEditor editor(p, size - 1, p.line_input.template_line);
  LineEditor::Outcome outcome;
  if (p.settings.standard_input >= 0) {
    std::optional<std::string> line = read_piped_line(p);
    outcome = line ? feed_piped_line(editor, *line) : LineEditor::Outcome::input_ended;
  } else {
    outcome = read_typed_line(m, editor);
  }
  p.line_input.template_line = editor.text();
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
