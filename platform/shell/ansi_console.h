// The console device (CON) with its ANSI driver: every byte that the command
// interpreter writes, its own messages and the files TYPE copies, goes
// through here onto the screen, in the driver's own attribute. The driver's
// attribute is its own: the console library's colours never change it, and
// it never changes theirs.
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

  std::uint8_t attribute() const { return attribute_; }

 private:
  void put_glyph(Machine& m, std::uint8_t ch);
  void line_feed(Machine& m);

  std::uint8_t attribute_ = 0x07;
};

}  // namespace platform
