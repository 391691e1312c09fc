#include "platform/picture/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace platform::picture {

namespace {

// The smallest power of two of palette entries that holds `n` (GIF's rule).
int map_size(std::size_t n) {
  int size = 2;
  while (static_cast<std::size_t>(size) < n) size *= 2;
  return size;
}

// Hundredths from the start of the clock, rounded.
std::int64_t rounded(std::uint64_t us) { return static_cast<std::int64_t>((us + 5'000) / 10'000); }

}  // namespace

int hundredths(std::uint64_t from_us, std::uint64_t to_us) {
  return static_cast<int>(std::max<std::int64_t>(0, rounded(to_us) - rounded(from_us)));
}

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(gif_, &code);
  }
}

int GifAnimation::write_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* self = static_cast<GifAnimation*>(gif->UserData);
  return self->out_(data, static_cast<std::size_t>(length)) ? length : 0;
}

void GifAnimation::fail() {
  if (error_.empty())
    error_ = std::string("GIF: ") + GifErrorString(gif_ != nullptr ? gif_->Error : E_GIF_ERR_WRITE_FAILED);
}

bool GifAnimation::open(int width, int height) {
  int code = 0;
  gif_ = EGifOpen(this, write_bytes, &code);
  if (gif_ == nullptr) {
    error_ = std::string("GIF: ") + GifErrorString(code);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  // The Netscape extension: loop for ever.
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    fail();
    return false;
  }
  return true;
}

void GifAnimation::put(Frame frame, int delay, const IndexedPicture* next) {
  if (!error_.empty()) return;
  const IndexedPicture& picture = frame.picture;
  // Every frame the size of the first, the GIF's screen.
  const int picture_width = picture.width, picture_height = picture.height;
  const auto stride = static_cast<std::size_t>(picture_width);
  bool fits = picture_width > 0 && picture_height > 0 &&
              picture.pixels.size() == stride * static_cast<std::size_t>(picture_height);
  if (!fits || (shown_ && (shown_->width != picture_width || shown_->height != picture_height))) {
    error_ = "GIF: a frame of another size";
    return;
  }
  if (gif_ == nullptr && !open(picture_width, picture_height)) return;
  // The rectangle of pixels whose colour differs from what the GIF shows (all
  // of it for the first frame); an unchanged picture still needs a frame for
  // its time, one pixel big.
  int left = 0, top = 0, right = picture_width - 1, bottom = picture_height - 1;
  if (shown_) {
    left = picture_width, top = picture_height, right = -1, bottom = -1;
    for (int y = 0; y < picture_height; ++y)
      for (int x = 0; x < picture_width; ++x) {
        std::size_t i = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
        if (picture.colour(i) == shown_->colour(i)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (right < 0) left = right = top = bottom = 0;
  }
  const int width = right - left + 1, height = bottom - top + 1;
  // Inside the rectangle, a pixel that shows what is there already is left
  // transparent: the runs of it compress to little, and only what changed
  // is said. The frame's colour table holds only the colours it draws (and
  // the transparent entry after them when it has one), so that a small
  // change goes in codes of few bits.
  // (A picture of 256 colours has no entry to spare: all of it is drawn.)
  const bool see_through = shown_.has_value() && picture.palette.size() < 256;
  auto unchanged = [&](std::size_t i) { return see_through && picture.colour(i) == shown_->colour(i); };
  std::array<int, 256> entry;
  entry.fill(-1);
  std::vector<machine::Rgb> drawn;
  bool any_unchanged = false;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
      if (unchanged(i)) {
        any_unchanged = true;
      } else if (int& e = entry[picture.pixels[i]]; e < 0) {
        e = static_cast<int>(drawn.size());
        drawn.push_back(picture.palette[picture.pixels[i]]);
      }
    }
  const auto transparent = static_cast<GifPixelType>(drawn.size());
  // When the frame after this one shows what the GIF showed before it (a
  // blink's two states, a cursor's), this one is taken off again once its
  // time is up ("restore to previous"), and the next needs no pixels. That
  // is only how little is written: what the GIF shows is followed as it is,
  // whatever the next frame turns out to be.
  const bool passing =
      shown_.has_value() && next != nullptr && !picture.looks_like(*shown_) && next->looks_like(*shown_);

  GraphicsControlBlock control{};
  control.DisposalMode = passing ? DISPOSE_PREVIOUS : DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = any_unchanged ? transparent : NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  EGifGCBToExtension(&control, block);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_ERROR) return fail();
  const std::size_t entries = std::max<std::size_t>(2, drawn.size() + (any_unchanged ? 1 : 0));
  std::vector<GifColorType> colours(static_cast<std::size_t>(map_size(entries)), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < drawn.size(); ++i) colours[i] = GifColorType{drawn[i].r, drawn[i].g, drawn[i].b};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) return fail();
  int described = EGifPutImageDesc(gif_, left, top, width, height, false, map);
  GifFreeMapObject(map);
  if (described == GIF_ERROR) return fail();
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = top; y <= bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left);
    for (int x = 0; x < width; ++x) {
      const std::size_t i = row + static_cast<std::size_t>(x);
      line[static_cast<std::size_t>(x)] =
          unchanged(i) ? transparent : static_cast<GifPixelType>(entry[picture.pixels[i]]);
    }
    if (EGifPutLine(gif_, line.data(), width) == GIF_ERROR) return fail();
  }
  if (!passing) shown_ = std::move(frame.picture);
}

void GifAnimation::add(const IndexedPicture& picture, std::uint64_t start_us) {
  if (latest_ && hundredths(latest_->start_us, start_us) < kShortestDelay) {
    latest_->picture = picture;  // merged: the later picture, from the earlier start
    return;
  }
  // The frame before the latest now has its length, two hundredths or more:
  // out it goes, and the latest, now as long, takes its place.
  if (before_latest_)
    put(std::move(*before_latest_), hundredths(before_latest_->start_us, latest_->start_us), &latest_->picture);
  before_latest_ = std::move(latest_);
  latest_ = Frame{picture, start_us};
}

bool GifAnimation::finish(std::uint64_t end_us, std::string& error) {
  if (!latest_ && error_.empty()) error_ = "GIF: no frame";
  // A last frame too short to stand is merged into the one before.
  if (latest_ && before_latest_ && hundredths(latest_->start_us, end_us) < kShortestDelay) {
    before_latest_->picture = std::move(latest_->picture);
    latest_.reset();
  }
  if (before_latest_) {
    std::uint64_t until = latest_ ? latest_->start_us : end_us;
    put(std::move(*before_latest_), hundredths(before_latest_->start_us, until), latest_ ? &latest_->picture : nullptr);
    before_latest_.reset();
  }
  // A recording shorter than two hundredths still shows its one frame.
  if (latest_) put(std::move(*latest_), std::max(1, hundredths(latest_->start_us, end_us)), nullptr);
  latest_.reset();
  if (gif_ != nullptr) {
    int code = 0;
    int closed = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (closed == GIF_ERROR && error_.empty()) error_ = std::string("GIF: ") + GifErrorString(code);
  }
  error = error_;
  return error_.empty();
}

}  // namespace platform::picture
