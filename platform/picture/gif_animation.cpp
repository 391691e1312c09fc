#include "platform/picture/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>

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

bool GifAnimation::open() {
  int code = 0;
  gif_ = EGifOpen(this, write_bytes, &code);
  if (gif_ == nullptr) {
    error_ = std::string("GIF: ") + GifErrorString(code);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  // The Netscape extension: loop for ever.
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, nullptr) == GIF_ERROR ||
      EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    fail();
    return false;
  }
  return true;
}

void GifAnimation::put(Frame frame, int delay) {
  if (!error_.empty()) return;
  if (gif_ == nullptr && !open()) return;
  const IndexedPicture& picture = frame.picture;
  // The rectangle of pixels whose colour differs from what the GIF shows (all
  // of it for the first frame); an unchanged picture still needs a frame for
  // its time, one pixel big.
  int left = 0, top = 0, right = kWidth - 1, bottom = kHeight - 1;
  if (shown_) {
    left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
        if (picture.colour(i) == shown_->colour(i)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (right < 0) left = right = top = bottom = 0;
  }
  const int width = right - left + 1, height = bottom - top + 1;

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame paints over this one
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  EGifGCBToExtension(&control, block);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_ERROR) return fail();
  std::vector<GifColorType> colours(
      static_cast<std::size_t>(map_size(std::max<std::size_t>(1, picture.palette.size()))), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < picture.palette.size(); ++i)
    colours[i] = GifColorType{picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) return fail();
  int described = EGifPutImageDesc(gif_, left, top, width, height, false, map);
  GifFreeMapObject(map);
  if (described == GIF_ERROR) return fail();
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = top; y <= bottom; ++y) {
    std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * kWidth + left, width, line.begin());
    if (EGifPutLine(gif_, line.data(), width) == GIF_ERROR) return fail();
  }
  shown_ = std::move(frame.picture);
}

void GifAnimation::add(const IndexedPicture& picture, std::uint64_t start_us) {
  if (latest_ && hundredths(latest_->start_us, start_us) < kShortestDelay) {
    latest_->picture = picture;  // merged: the later picture, from the earlier start
    return;
  }
  // The frame before the latest now has its length, two hundredths or more:
  // out it goes, and the latest, now as long, takes its place.
  if (before_latest_) put(std::move(*before_latest_), hundredths(before_latest_->start_us, latest_->start_us));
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
    put(std::move(*before_latest_), hundredths(before_latest_->start_us, until));
    before_latest_.reset();
  }
  // A recording shorter than two hundredths still shows its one frame.
  if (latest_) put(std::move(*latest_), std::max(1, hundredths(latest_->start_us, end_us)));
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
