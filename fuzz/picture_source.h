// Pictures made from a fuzz input, for the PNG and GIF writers' targets: any
// size up to 64x48 (the writers take any; the VGA's is 720x400, which would
// make each run a thousand times slower for nothing new), a palette of 1 to
// 256 colours, and pixels as runs of one colour, repeated until the picture
// is full, as a screen of text is mostly runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/picture/picture.h"

namespace fuzz_pictures {

// The input's bytes in order; zeros once they are used up.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  bool left() const { return at < size; }
};

inline constexpr int kLargestWidth = 64, kLargestHeight = 48;

// A size, a palette and `runs` runs of pixels from `in`.
inline platform::picture::IndexedPicture picture_from(Bytes& in, std::size_t runs) {
  platform::picture::IndexedPicture p;
  p.width = 1 + in.next() % kLargestWidth;
  p.height = 1 + in.next() % kLargestHeight;
  std::size_t colours = 1 + std::size_t{in.next()};
  for (std::size_t i = 0; i < colours; ++i) p.palette.push_back({in.next(), in.next(), in.next()});
  std::vector<std::pair<std::size_t, std::uint8_t>> pattern;
  for (std::size_t i = 0; i < runs; ++i)
    pattern.emplace_back(1 + std::size_t{in.next()}, static_cast<std::uint8_t>(in.next() % colours));
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (std::size_t at = 0, run = 0; at < p.pixels.size(); run = (run + 1) % pattern.size())
    for (std::size_t n = 0; n < pattern[run].first && at < p.pixels.size(); ++n) p.pixels[at++] = pattern[run].second;
  return p;
}

// The picture's colour at each pixel, packed RGB rows, as a reader gives it.
inline std::vector<std::uint8_t> rgb(const platform::picture::IndexedPicture& p) {
  std::vector<std::uint8_t> out;
  out.reserve(p.pixels.size() * 3);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    platform::machine::Rgb c = p.colour(i);
    out.insert(out.end(), {c.r, c.g, c.b});
  }
  return out;
}

}  // namespace fuzz_pictures
