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

}  // namespace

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
  Frame f{left, top, right - left + 1, bottom - top + 1, picture.palette, {}, start_us};
  if (f.palette.empty()) f.palette.push_back(Rgb{});
  f.pixels.reserve(static_cast<std::size_t>(f.width) * f.height);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) f.pixels.push_back(picture.pixels[static_cast<std::size_t>(y) * kWidth + x]);
  frames_.push_back(std::move(f));
  last_ = picture;
}

std::vector<std::uint8_t> GifAnimation::encode(std::uint64_t end_us, std::string& error) const {
  if (frames_.empty()) {
    error = "GIF: no frame";
    return {};
  }
  std::vector<std::uint64_t> starts;
  for (const Frame& f : frames_) starts.push_back(f.start_us);
  std::vector<int> delays = hundredths_between(starts, end_us);
  std::vector<std::uint8_t> out;
  int code = 0;
  GifFileType* gif = EGifOpen(&out, write_bytes, &code);
  if (gif == nullptr) {
    error = std::string("GIF: ") + GifErrorString(code);
    return {};
  }
  auto fail = [&] {
    error = std::string("GIF: ") + GifErrorString(gif->Error);
    EGifCloseFile(gif, &code);
    return std::vector<std::uint8_t>{};
  };
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr) == GIF_ERROR) return fail();
  // The Netscape extension: loop for ever.
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR || EGifPutExtensionBlock(gif, 3, kLoop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif) == GIF_ERROR)
    return fail();
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const Frame& f = frames_[i];
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // the next frame paints over this one
    control.DelayTime = delays[i];
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_ERROR) return fail();
    std::vector<GifColorType> colours(static_cast<std::size_t>(map_size(f.palette.size())), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < f.palette.size(); ++i)
      colours[i] = GifColorType{f.palette[i].r, f.palette[i].g, f.palette[i].b};
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    if (map == nullptr) return fail();
    int put = EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, map);
    GifFreeMapObject(map);
    if (put == GIF_ERROR) return fail();
    std::vector<GifPixelType> line(static_cast<std::size_t>(f.width));
    for (int y = 0; y < f.height; ++y) {
      std::copy_n(f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * f.width, f.width, line.begin());
      if (EGifPutLine(gif, line.data(), f.width) == GIF_ERROR) return fail();
    }
  }
  if (EGifCloseFile(gif, &code) == GIF_ERROR) {
    error = std::string("GIF: ") + GifErrorString(code);
    return {};
  }
  return out;
}

std::vector<int> hundredths_between(const std::vector<std::uint64_t>& starts, std::uint64_t end_us) {
  auto rounded = [](std::uint64_t us) { return static_cast<std::int64_t>((us + 5'000) / 10'000); };
  std::vector<int> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    std::uint64_t next = i + 1 < starts.size() ? starts[i + 1] : end_us;
    out.push_back(static_cast<int>(std::max<std::int64_t>(1, rounded(next) - rounded(starts[i]))));
  }
  return out;
}

}  // namespace platform::picture
