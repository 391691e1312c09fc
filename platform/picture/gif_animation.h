// Pictures as an animated GIF (giflib), looping: each frame holds the
// rectangle that changed since the one before and how long it stays, in
// hundredths of a second rounded so that the frames keep time. Frames are
// encoded as they come, so a long recording holds only its compressed bytes
// and one frame waiting for its length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/picture.h"

struct GifFileType;  // giflib's encoder, used by the .cpp only

namespace platform::picture {

class GifAnimation {
 public:
  GifAnimation() = default;
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  ~GifAnimation();

  // Adds a frame shown from `start_us` (later than the frame before) on.
  void add(const IndexedPicture& picture, std::uint64_t start_us);
  // The picture of the last frame added, if any.
  const IndexedPicture* last() const { return last_ ? &*last_ : nullptr; }

  // The GIF bytes, the last frame shown until `end_us`; empty, with `error`
  // set, if giflib failed or there was no frame. Adds nothing more after.
  std::vector<std::uint8_t> finish(std::uint64_t end_us, std::string& error);

 private:
  struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> pixels;  // width x height indices into palette
    std::uint64_t start_us = 0;
  };
  bool open();
  void put(const Frame& frame, int hundredths);
  void fail();

  GifFileType* gif_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  std::optional<Frame> pending_;  // added, its length not known yet
  std::optional<IndexedPicture> last_;
  std::string error_;
};

// Delays that keep time: the frames that start at `starts` (microseconds,
// rising) and the end at `end_us` get hundredths rounded at each boundary, so
// their sum is the whole length rounded and no frame is more than half a
// hundredth away from its time; each delay is at least 1.
std::vector<int> hundredths_between(const std::vector<std::uint64_t>& starts, std::uint64_t end_us);

}  // namespace platform::picture
