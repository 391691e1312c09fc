/*
 * Runs one command line: words splits it at blanks, run_command picks the command by its first
 * word in any letter case, and show_message tells what cannot be run. Output goes to the given
 * process's console and machine. An unknown command still returns 0; only an overlong line gives
 * -1.
 */
#include "platform/dos/shell/interpreter.h"

#include <string>
#include <vector>

#include "platform/bios/video_bios.h"
#include "platform/dos/process.h"
#include "platform/text/ascii.h"

namespace platform::dos {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The views point into `line`, which must outlive them; trailing blanks add no empty word.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

using text::ascii::same_letters;

// MODE CO80: the full mode-3 set, which clears the screen and reloads the
// default palette and cursor, then the cursor at the top left.
void mode_co80(machine::Machine& m) {
  machine::Regs r;
  r.ax = 0x0003;
  bios::int10(m, r);
  r = machine::Regs{};
  r.ax = 0x0200;
  bios::int10(m, r);
  r = machine::Regs{};
  r.ax = 0x0100;
  r.cx = machine::kCursorUnderline;
  bios::int10(m, r);
}

}  // namespace

int run_command(Process& p, std::string_view line) {
  machine::Machine& m = p.machine;
  // Recorded before the length check, so a refused line is in the trace too.
  if (m.trace != nullptr) m.trace->commands.emplace_back(line);
  if (line.size() > kMaxCommandLine) return -1;

  std::vector<std::string_view> w = words(line);
  if (w.empty()) return 0;
  if (w.size() == 2 && same_letters(w[0], "MODE") && same_letters(w[1], "CO80")) {
    mode_co80(m);
  } else if (same_letters(w[0], "TYPE")) {
    // The count includes the command: "TYPE a b c" has four words and reports "b", the first
    // surplus one.
    if (w.size() == 1)
      show_message(p, "Required parameter missing");
    else if (w.size() > 2)
      show_message(p, "Too many parameters - " + std::string(w[2]));
    else
      type_file(p, w[1]);
  } else {
    show_message(p, "Bad command or file name");
  }
  return 0;
}

void show_message(Process& p, std::string_view text) {
  machine::Machine& m = p.machine;
  // At column 0 the message starts right there, with no blank line before it.
  if (m.vga.cursor_col() != 0) p.console.write(m, "\r\n");
  p.console.write(m, text);
  p.console.write(m, "\r\n");
}

}  // namespace platform::dos
