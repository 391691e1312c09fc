// What every recording's file shares, whatever its format (GIF, APNG): the
// frames' timing and what a frame must say. Frames are written out as they
// come, each once the next has come and its length is known, in hundredths
// of a second rounded so that the frames keep time. A recording of any
// length holds three pictures at most (what the file shows so far, and the
// two latest frames, whose lengths may still change), never the file itself.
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

namespace platform::picture {

// A frame at least this long stands on its own.
inline constexpr int kShortestDelay = 2;

// The smallest rectangle (inclusive) of a picture.
struct PixelBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

class Animation {
 public:
  // Where the file's bytes go as they are made; false when they could not be
  // taken (the file is then failed).
  using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

  Animation() = default;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;
  virtual ~Animation() = default;

  // Adds a frame shown from `start_us` (later than the frame before) on.
  void add(const IndexedPicture& picture, std::uint64_t start_us);
  // The picture of the last frame added, if any.
  const IndexedPicture* last() const { return latest_ ? &latest_->picture : nullptr; }

  // Writes what is left, the last frame shown until `end_us`, and the file's
  // end. False, with `error` set, if the encoder or the sink failed or there
  // was no frame. Adds nothing more after.
  bool finish(std::uint64_t end_us, std::string& error);

 protected:
  // Writes `picture` for `hundredths`: all of it for the first frame, else
  // the rectangle where it differs from what the file shows so far, whose
  // pixels that show what is there already are left transparent. It is then
  // what the file shows, unless the next frame (`next`, when known) undoes
  // it: then it is taken off again after its time ("restore to previous"),
  // and the next needs no pixels of its own.
  virtual void put(const IndexedPicture& picture, int hundredths, bool taken_off) = 0;
  // The file's end, after the last frame.
  virtual void close() = 0;
  // The format's name, for the errors ("GIF").
  virtual const char* format() const = 0;

  // What the frames written so far show (none before the first).
  const std::optional<IndexedPicture>& shown() const { return shown_; }
  // The rectangle of `picture` that differs from what the file shows; one
  // pixel at the top left when none does (a frame still needs one for its
  // time); all of it for the first frame.
  PixelBox changed(const IndexedPicture& picture) const;
  // Whether pixel `i` of `picture` shows what the file shows there already.
  bool unchanged(const IndexedPicture& picture, std::size_t i) const {
    return shown_ && picture.colour(i) == shown_->colour(i);
  }

  // The first failure, if any: nothing more is written after it.
  std::string error_;

 private:
  struct Frame {
    IndexedPicture picture;
    std::uint64_t start_us = 0;
  };
  // Checks the frame's size, puts it, and follows what the file shows.
  void write(IndexedPicture picture, int hundredths, const IndexedPicture* next);

  std::optional<IndexedPicture> shown_;
  std::optional<Frame> before_latest_;  // long enough to stand, not yet written
  std::optional<Frame> latest_;         // its length not known yet
};

// Hundredths of a second from `from_us` to `to_us`, each rounded to the
// nearest hundredth of the clock, so that lengths add up to the whole.
int hundredths(std::uint64_t from_us, std::uint64_t to_us);

}  // namespace platform::picture
