// The control characters the platform names, letter case the way DOS
// compares names and commands (ASCII letters only, whatever the locale), and
// names from outside as a message shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::text::ascii {

inline constexpr std::uint8_t kCtrlC = 0x03;  // the break key
inline constexpr std::uint8_t kCtrlZ = 0x1A;  // end of a text file, end of input
inline constexpr std::uint8_t kEsc = 0x1B;

constexpr bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// True when `a` and `b` differ at most in the case of ASCII letters.
constexpr bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// A name from outside (a path given on the command line or dropped on the
// window, an entry of a zip) as a one-line message shows it: its printable
// ASCII as it is, any other byte as '?', so that nothing in a name can reach
// the terminal as a control (an escape, a bell, a line end, an 8-bit CSI).
inline std::string shown_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) out += c >= 0x20 && c < 0x7f ? c : '?';
  return out;
}

}  // namespace platform::text::ascii
