#include "platform/picture/animation.h"

#include <algorithm>

namespace platform::picture {

namespace {

// Hundredths from the start of the clock, rounded.
std::int64_t rounded(std::uint64_t us) { return static_cast<std::int64_t>((us + 5'000) / 10'000); }

}  // namespace

int hundredths(std::uint64_t from_us, std::uint64_t to_us) {
  return static_cast<int>(std::max<std::int64_t>(0, rounded(to_us) - rounded(from_us)));
}

PixelBox Animation::changed(const IndexedPicture& picture) const {
  if (!shown_) return PixelBox{0, 0, picture.width - 1, picture.height - 1};
  PixelBox box{picture.width, picture.height, -1, -1};
  const auto stride = static_cast<std::size_t>(picture.width);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      if (unchanged(picture, static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x))) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  if (box.right < 0) box = PixelBox{0, 0, 0, 0};
  return box;
}

void Animation::write(IndexedPicture picture, int delay, const IndexedPicture* next) {
  if (!error_.empty()) return;
  // Every frame the size of the first.
  const auto stride = static_cast<std::size_t>(picture.width);
  bool fits = picture.width > 0 && picture.height > 0 &&
              picture.pixels.size() == stride * static_cast<std::size_t>(picture.height);
  if (!fits || (shown_ && (shown_->width != picture.width || shown_->height != picture.height))) {
    error_ = std::string(format()) + ": a frame of another size";
    return;
  }
  // A frame the next one undoes (a blink's two states, a cursor's) is taken
  // off again. That is only how little is written: what the file shows is
  // followed as it is, whatever the next frame turns out to be.
  const bool taken_off =
      shown_.has_value() && next != nullptr && !picture.looks_like(*shown_) && next->looks_like(*shown_);
  put(picture, delay, taken_off);
  if (!taken_off) shown_ = std::move(picture);
}

void Animation::add(const IndexedPicture& picture, std::uint64_t start_us) {
  if (latest_ && hundredths(latest_->start_us, start_us) < kShortestDelay) {
    latest_->picture = picture;  // merged: the later picture, from the earlier start
    return;
  }
  // The frame before the latest now has its length, two hundredths or more:
  // out it goes, and the latest, now as long, takes its place.
  if (before_latest_)
    write(std::move(before_latest_->picture), hundredths(before_latest_->start_us, latest_->start_us),
          &latest_->picture);
  before_latest_ = std::move(latest_);
  latest_ = Frame{picture, start_us};
}

bool Animation::finish(std::uint64_t end_us, std::string& error) {
  if (!latest_ && error_.empty()) error_ = std::string(format()) + ": no frame";
  // A last frame too short to stand is merged into the one before.
  if (latest_ && before_latest_ && hundredths(latest_->start_us, end_us) < kShortestDelay) {
    before_latest_->picture = std::move(latest_->picture);
    latest_.reset();
  }
  if (before_latest_) {
    std::uint64_t until = latest_ ? latest_->start_us : end_us;
    write(std::move(before_latest_->picture), hundredths(before_latest_->start_us, until),
          latest_ ? &latest_->picture : nullptr);
    before_latest_.reset();
  }
  // A recording shorter than two hundredths still shows its one frame.
  if (latest_) write(std::move(latest_->picture), std::max(1, hundredths(latest_->start_us, end_us)), nullptr);
  latest_.reset();
  close();
  error = error_;
  return error_.empty();
}

}  // namespace platform::picture
