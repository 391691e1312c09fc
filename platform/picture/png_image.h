// A picture as a PNG file (libpng): indexed, in the fewest bits a pixel that
// its palette needs, with no time stamp, so that the same screen always gives
// the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture/picture.h"

namespace platform::picture {

// The PNG bytes of `picture`; empty, with `error` set, if libpng fails.
std::vector<std::uint8_t> encode_png(const IndexedPicture& picture, std::string& error);

// The same encoding of any indexed image: `width` x `height` pixels, each an
// index into `palette` (at most 256 colours), `row(y, out)` filling `out`
// with row y's `width` indices.
struct IndexedRows {
  int width = 0, height = 0;
  std::vector<machine::Rgb> palette;
  std::function<void(int y, std::uint8_t* out)> row;
};
std::vector<std::uint8_t> encode_png(const IndexedRows& image, std::string& error);

// The pixels of a PNG of any colour type as packed RGB rows, with its size;
// empty, with `error` set, when the bytes are not a PNG. For tests and checks.
struct DecodedPng {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
DecodedPng decode_png(const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace platform::picture
