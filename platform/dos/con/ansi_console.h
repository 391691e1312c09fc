// The console device (CON) with its ANSI driver: every byte that the command
// interpreter writes, its own messages and the files TYPE copies, goes
// through here onto the screen, in the driver's own attribute. The driver's
// attribute is its own: the console library's colours never change it, and
// it never changes theirs.
//
// Like the fast DOS console drivers, it writes the VGA's cells directly and
// moves the VGA's cursor, the one cursor that the console library shares.
// Output is a teletype: wrap is immediate after column 80, a line feed on the
// last row scrolls. Escape sequences are parsed by a small state machine whose
// memory is fixed, so no input can make it grow, and a sequence may be split
// across writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class Machine;

class AnsiConsole {
 public:
  void write(Machine& m, const std::uint8_t* data, std::size_t size);
  void write(Machine& m, std::string_view text) {
    write(m, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

  // The end of one piece of output, such as a file TYPE copied: a sequence
  // that it left unfinished is dropped, so that it cannot eat what comes next.
  void end_of_input() { state_ = State::text; }

  std::uint8_t attribute() const { return attribute_; }
  bool wraps() const { return wrap_; }

 private:
  enum class State : std::uint8_t {
    text,      // bytes are characters
    escape,    // after ESC
    sequence,  // after ESC [: parameters up to the final byte
    quoted,    // inside a quoted string of a sequence
  };

  // Characters from `p` up to the first byte that the driver acts on, drawn
  // at the cursor; returns where it stopped.
  const std::uint8_t* draw_run(Machine& m, const std::uint8_t* p, const std::uint8_t* end);
  void draw(Machine& m, std::uint8_t ch);
  void control(Machine& m, std::uint8_t b);
  void line_feed(Machine& m);
  void tab(Machine& m);

  // Parameter bytes from `p` up to and including the byte that ends them.
  const std::uint8_t* parse_sequence(Machine& m, const std::uint8_t* p, const std::uint8_t* end);
  void run_sequence(Machine& m, std::uint8_t final_byte);
  void set_mode(Machine& m, bool set);

  // The parameters of the sequence being parsed. Only the first two are kept;
  // the SGR effect of all of them is folded as each ends, so any number of
  // parameters costs nothing more. A plain value, so that the parser can
  // keep it in registers.
  struct Parameters {
    std::uint8_t value = 0;  // the parameter being read
    std::uint8_t count = 0;  // parameters ended so far, counted up to 2
    std::uint8_t first[2] = {0, 0};
    std::uint8_t sgr_and = 0xFF, sgr_or = 0x00;

    void digit(unsigned d) { value = static_cast<std::uint8_t>(value * 10 + d); }
    void end(std::uint8_t v);  // a parameter with value v has ended
    void end() { end(value); }
  };

  std::uint8_t attribute_ = 0x07;
  bool wrap_ = true;
  int saved_col_ = 0, saved_row_ = 0;

  State state_ = State::text;
  std::uint8_t quote_ = 0;
  Parameters params_;
};

}  // namespace platform
