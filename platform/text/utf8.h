// A small UTF-8 decoder that never reads past its input and turns every
// malformed sequence into U+FFFD, one byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::text::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at data[0..size), size > 0. Sets `used` to the bytes
// it took (at least 1). A sequence cut off by the end of the data sets `used`
// to 0, so that a stream decoder can wait for the rest. The bytes may be
// chars, so that text is decoded at compile time too.
template <typename Byte>
constexpr char32_t decode(const Byte* data, std::size_t size, std::size_t& used) {
  static_assert(sizeof(Byte) == 1);
  auto byte = [data](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
  std::uint8_t b0 = byte(0);
  if (b0 < 0x80) {
    used = 1;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    used = 1;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    if (static_cast<std::size_t>(i) >= size) {
      used = 0;
      return kReplacement;
    }
    std::uint8_t b = byte(static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      used = 1;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  used = static_cast<std::size_t>(extra) + 1;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

}  // namespace platform::text::utf8
