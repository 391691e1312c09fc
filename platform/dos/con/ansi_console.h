// The console device (CON) with its ANSI driver: every byte that the command
// interpreter writes, its own messages and the files TYPE copies, goes
// through here onto the screen, in the driver's own attribute. The driver's
// attribute is its own: the console library's colours never change it, and
// it never changes theirs.
//
// Like the fast DOS console drivers, it writes the VGA's cells directly and
// moves the VGA's cursor, the one cursor that the console library shares.
// Output is a teletype: wrap is immediate after column 80, a line feed on the
// last row scrolls. Escape sequences are read by its parser (ansi_parser.h),
// whose memory is fixed, so no input can make it grow; a sequence may be
// split across writes. What art is mostly made of (characters, CR, LF, colour
// and cursor-forward sequences) the driver draws in one loop of its own
// while the parser is between sequences, and hands it the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/con/ansi_parser.h"

namespace platform::machine {
class Machine;
}  // namespace platform::machine

namespace platform::dos {

class AnsiConsole {
 public:
  void write(machine::Machine& m, const std::uint8_t* data, std::size_t size);
  void write(machine::Machine& m, std::string_view text) {
    write(m, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

  // The end of one piece of output, such as a file TYPE copied: a sequence
  // that it left unfinished is dropped, so that it cannot eat what comes next.
  void end_of_input() { parser_.reset(); }

  std::uint8_t attribute() const { return attribute_; }
  bool wraps() const { return wrap_; }

 private:
  // What the parser's events mean, acted on one machine (ansi_console.cpp).
  struct Actions;

  // The bytes art is mostly made of, drawn without the parser from `p` on;
  // returns where it stopped (ansi_console.cpp).
  const std::uint8_t* draw_common(machine::Machine& m, const std::uint8_t* p, const std::uint8_t* end);

  AnsiParser parser_;
  std::uint8_t attribute_ = 0x07;
  bool wrap_ = true;
  int saved_col_ = 0, saved_row_ = 0;
  // The SGR effect of the sequence's parameters so far, folded as each ends,
  // so any number of parameters costs nothing more.
  std::uint8_t sgr_and_ = 0xFF, sgr_or_ = 0x00;
};

}  // namespace platform::dos
