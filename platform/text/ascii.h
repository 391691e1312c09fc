// The control characters the platform names, and letter case the way DOS
// compares names and commands (ASCII letters only, whatever the locale).
#pragma once

#include <cstdint>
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

}  // namespace platform::text::ascii
