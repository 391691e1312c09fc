// Pictures as an animated GIF (giflib), looping, written out as the frames
// come: each frame holds the rectangle that changed since the one before,
// its unchanged pixels transparent, and how long it stays, in hundredths of
// a second rounded so that the frames keep time. A frame that the next one
// undoes (a blink's second state, the cursor's) is disposed of by "restore
// to previous", so that the state it covered costs nothing to show again. A recording of any length holds three
// pictures at most (what the GIF shows so far, and the two latest frames, whose lengths may still change), never the
// GIF itself.
//
// A frame shorter than two hundredths is merged into the one before it (the
// later picture from the earlier start): browsers stretch a delay of 0 or 1
// hundredth to a tenth of a second, which would make a recording run slow.
// So every delay is two hundredths or more, and they add up to the whole
// length, rounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/picture/picture.h"

struct GifFileType;  // giflib's encoder, used by the .cpp only

namespace platform::picture {

// A frame at least this long stands on its own.
inline constexpr int kShortestDelay = 2;

class GifAnimation {
 public:
  // Where the GIF's bytes go as they are made; false when they could not be
  // taken (the GIF is then failed).
  using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

  explicit GifAnimation(Sink out) : out_(std::move(out)) {}
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;
  ~GifAnimation();

  // Adds a frame shown from `start_us` (later than the frame before) on.
  void add(const IndexedPicture& picture, std::uint64_t start_us);
  // The picture of the last frame added, if any.
  const IndexedPicture* last() const { return latest_ ? &latest_->picture : nullptr; }

  // Writes what is left, the last frame shown until `end_us`, and the GIF's
  // end. False, with `error` set, if giflib or the sink failed or there was
  // no frame. Adds nothing more after.
  bool finish(std::uint64_t end_us, std::string& error);

 private:
  struct Frame {
    IndexedPicture picture;
    std::uint64_t start_us = 0;
  };
  // Starts the GIF, its screen `width` x `height` (the first frame's: every
  // frame is that size).
  bool open(int width, int height);
  // Writes `frame` for `hundredths`, as the rectangle where it differs from
  // what the GIF shows so far, and makes it that, unless `next` (the picture
  // after it, when known) shows what the GIF showed before it: then the frame
  // is taken off again after its time.
  void put(Frame frame, int hundredths, const IndexedPicture* next);
  void fail();
  static int write_bytes(GifFileType* gif, const unsigned char* data, int length);

  Sink out_;
  GifFileType* gif_ = nullptr;
  std::optional<IndexedPicture> shown_;  // what the frames written so far show
  std::optional<Frame> before_latest_;   // long enough to stand, not yet written
  std::optional<Frame> latest_;          // its length not known yet
  std::string error_;
};

// Hundredths of a second from `from_us` to `to_us`, each rounded to the
// nearest hundredth of the clock, so that lengths add up to the whole.
int hundredths(std::uint64_t from_us, std::uint64_t to_us);

}  // namespace platform::picture
