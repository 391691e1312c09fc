// Pictures as an animated GIF (giflib), looping: each frame holds the
// rectangle that changed since the one before and how long it stays, in
// hundredths of a second rounded so that the frames keep time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/picture.h"

namespace platform::picture {

class GifAnimation {
 public:
  // Adds a frame shown from `start_us` (later than the frame before) on.
  void add(const IndexedPicture& picture, std::uint64_t start_us);
  std::size_t frames() const { return frames_.size(); }
  // The picture of the last frame added, if any.
  const IndexedPicture* last() const { return last_ ? &*last_ : nullptr; }

  // The GIF bytes of the frames, the last one shown until `end_us`; empty,
  // with `error` set, if giflib fails or there is no frame.
  std::vector<std::uint8_t> encode(std::uint64_t end_us, std::string& error) const;

 private:
  struct Frame {
    int left, top, width, height;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> pixels;  // width x height indices into palette
    std::uint64_t start_us;
  };
  std::vector<Frame> frames_;
  std::optional<IndexedPicture> last_;
};

// Delays that keep time: the frames that start at `starts` (microseconds,
// rising) and the end at `end_us` get hundredths rounded at each boundary, so
// their sum is the whole length rounded and no frame is more than half a
// hundredth away from its time; each delay is at least 1.
std::vector<int> hundredths_between(const std::vector<std::uint64_t>& starts, std::uint64_t end_us);

}  // namespace platform::picture
