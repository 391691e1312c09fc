// The GIF writer on any recording: a first picture, then frames each changed
// from the one before by a rectangle of one colour or a palette entry, at
// any times. The GIF giflib reads back loops; each frame it plays is one of
// the pictures added, in their order, the last the last added; the delays
// add up to the whole length, and none is shorter than two hundredths but
// that of a recording's only frame.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/picture_source.h"
#include "platform/picture/gif_animation.h"
#include "tests/picture/gif_reader.h"

namespace {

constexpr int kMostFrames = 8;

// The next picture: `was` with a rectangle painted, or a palette entry
// changed.
platform::picture::IndexedPicture changed(platform::picture::IndexedPicture p, fuzz_pictures::Bytes& in) {
  std::uint8_t how = in.next();
  std::size_t colour = in.next() % p.palette.size();
  if (how & 1) {
    p.palette[colour] = {in.next(), in.next(), in.next()};
    return p;
  }
  int left = in.next() % p.width, top = in.next() % p.height;
  int right = std::min(p.width, left + 1 + in.next()), bottom = std::min(p.height, top + 1 + in.next());
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(colour);
  return p;
}

// Microseconds to the next frame: up to about 6.5 seconds, often less than
// the two hundredths under which frames are merged.
std::uint64_t step(fuzz_pictures::Bytes& in) {
  std::uint64_t n = in.next() | static_cast<std::uint64_t>(in.next()) << 8;
  return (n & 1) ? n * 100 : (n >> 1) % 30'000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_pictures::Bytes in{data, size};
  std::vector<std::uint8_t> bytes;
  platform::picture::GifAnimation gif([&bytes](const std::uint8_t* d, std::size_t n) {
    bytes.insert(bytes.end(), d, d + n);
    return true;
  });
  platform::picture::IndexedPicture picture = fuzz_pictures::picture_from(in, 1 + in.next() % 16);
  std::vector<std::vector<std::uint8_t>> added;
  const std::uint64_t first = step(in);
  std::uint64_t at = first;
  for (int frame = 0; frame < kMostFrames; ++frame) {
    gif.add(picture, at);
    added.push_back(fuzz_pictures::rgb(picture));
    if (!in.left()) break;
    picture = changed(std::move(picture), in);
    at += 1 + step(in);
  }
  const std::uint64_t end = at + step(in);
  std::string error;
  if (!gif.finish(end, error) || !error.empty()) abort();

  std::optional<picture_testing::PlayedGif> played = picture_testing::read_gif(bytes);
  if (!played || !played->loops || played->frames.empty()) abort();
  std::size_t next = 0;  // the first added picture a played frame may be
  for (const std::vector<std::uint8_t>& frame : played->frames) {
    while (next < added.size() && added[next] != frame) ++next;
    if (next == added.size()) abort();  // not an added picture, or out of order
    ++next;                             // each frame played is another picture added
  }
  if (played->frames.back() != added.back()) abort();
  long total = 0;
  for (int delay : played->delays) {
    if (played->delays.size() > 1 && delay < platform::picture::kShortestDelay) abort();
    total += delay;
  }
  if (total != std::max(1, platform::picture::hundredths(first, end))) abort();
  return 0;
}
