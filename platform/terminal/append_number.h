// A number in decimal at the end of the bytes for the terminal, as the
// parameters of escape sequences are written.
#pragma once

#include <charconv>
#include <concepts>
#include <string>

namespace platform::terminal {

template <std::integral Int>
void append_number(std::string& out, Int v) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

}  // namespace platform::terminal
