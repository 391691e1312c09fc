// A picture as a PNG file (libpng): indexed, in the fewest bits a pixel that
// its palette needs, with no time stamp, so that the same screen always gives
// the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture/picture.h"

namespace platform::picture {

// The PNG bytes of `picture`; empty, with `error` set, if libpng fails.
std::vector<std::uint8_t> encode_png(const IndexedPicture& picture, std::string& error);

// The pixels of a PNG of any colour type as packed RGB rows, with its size;
// empty, with `error` set, when the bytes are not a PNG. For tests and checks.
struct DecodedPng {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};
DecodedPng decode_png(const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace platform::picture
