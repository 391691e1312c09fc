#include "platform/picture/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>

namespace platform::picture {

namespace {

int write_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// The smallest power of two of palette entries that holds `n` (GIF's rule).
int map_size(std::size_t n) {
  int size = 2;
  while (static_cast<std::size_t>(size) < n) size *= 2;
  return size;
}

// Hundredths from the start of the recording, rounded.
std::int64_t rounded(std::uint64_t us) { return static_cast<std::int64_t>((us + 5'000) / 10'000); }

int hundredths(std::uint64_t from_us, std::uint64_t to_us) {
  return static_cast<int>(std::max<std::int64_t>(1, rounded(to_us) - rounded(from_us)));
}

}  // namespace

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(gif_, &code);
  }
}

void GifAnimation::fail() {
  if (error_.empty())
    error_ = std::string("GIF: ") + GifErrorString(gif_ != nullptr ? gif_->Error : E_GIF_ERR_WRITE_FAILED);
}

bool GifAnimation::open() {
  int code = 0;
  gif_ = EGifOpen(&bytes_, write_bytes, &code);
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

void GifAnimation::put(const Frame& f, int delay) {
  if (!error_.empty()) return;
  if (gif_ == nullptr && !open()) return;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame paints over this one
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType block[4];
  EGifGCBToExtension(&control, block);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_ERROR) return fail();
  std::vector<GifColorType> colours(static_cast<std::size_t>(map_size(f.palette.size())), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < f.palette.size(); ++i)
    colours[i] = GifColorType{f.palette[i].r, f.palette[i].g, f.palette[i].b};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr) return fail();
  int described = EGifPutImageDesc(gif_, f.left, f.top, f.width, f.height, false, map);
  GifFreeMapObject(map);
  if (described == GIF_ERROR) return fail();
  std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
  for (int y = 0; y < f.height; ++y) {
    std::copy_n(f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * f.width, f.width, line.begin());
    if (EGifPutLine(gif_, line.data(), f.width) == GIF_ERROR) return fail();
  }
}

void GifAnimation::add(const IndexedPicture& picture, std::uint64_t start_us) {
  // The rectangle of pixels whose colour differs from the frame before (all
  // of it for the first); an unchanged picture still needs a frame for its
  // time, one pixel big.
  int left = 0, top = 0, right = kWidth - 1, bottom = kHeight - 1;
  if (last_) {
    left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
        if (picture.colour(i) == last_->colour(i)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (right < 0) left = right = top = bottom = 0;
  }
  // The frame before now has its length.
  if (pending_) put(*pending_, hundredths(pending_->start_us, start_us));
  Frame f;
  f.left = left, f.top = top, f.width = right - left + 1, f.height = bottom - top + 1;
  f.palette = picture.palette;
  if (f.palette.empty()) f.palette.push_back(Rgb{});
  f.start_us = start_us;
  f.pixels.reserve(static_cast<std::size_t>(f.width) * f.height);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) f.pixels.push_back(picture.pixels[static_cast<std::size_t>(y) * kWidth + x]);
  pending_ = std::move(f);
  last_ = picture;
}

std::vector<std::uint8_t> GifAnimation::finish(std::uint64_t end_us, std::string& error) {
  if (!pending_ && error_.empty()) error_ = "GIF: no frame";
  if (pending_) put(*pending_, hundredths(pending_->start_us, end_us));
  pending_.reset();
  if (gif_ != nullptr) {
    int code = 0;
    int closed = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (closed == GIF_ERROR && error_.empty()) error_ = std::string("GIF: ") + GifErrorString(code);
  }
  if (!error_.empty()) {
    error = error_;
    return {};
  }
  return std::move(bytes_);
}

std::vector<int> hundredths_between(const std::vector<std::uint64_t>& starts, std::uint64_t end_us) {
  std::vector<int> out;
  for (std::size_t i = 0; i < starts.size(); ++i)
    out.push_back(hundredths(starts[i], i + 1 < starts.size() ? starts[i + 1] : end_us));
  return out;
}

}  // namespace platform::picture
