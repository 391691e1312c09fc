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

}  // namespace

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

void GifAnimation::put(const IndexedPicture& picture, int delay, bool taken_off) {
  if (gif_ == nullptr && !open(picture.width, picture.height)) return;
  const auto stride = static_cast<std::size_t>(picture.width);
  const PixelBox box = changed(picture);
  const int left = box.left, top = box.top, right = box.right, bottom = box.bottom;
  const int width = box.width(), height = box.height();
  // Inside the rectangle, a pixel that shows what is there already is left
  // transparent: the runs of it compress to little, and only what changed
  // is said. The frame's colour table holds only the colours it draws (and
  // the transparent entry after them when it has one), so that a small
  // change goes in codes of few bits.
  // (A picture of 256 colours has no entry to spare: all of it is drawn.)
  const bool see_through = picture.palette.size() < 256;
  auto same = [&](std::size_t i) { return see_through && unchanged(picture, i); };
  std::array<int, 256> entry;
  entry.fill(-1);
  std::vector<machine::Rgb> drawn;
  bool any_unchanged = false;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
      if (same(i)) {
        any_unchanged = true;
      } else if (int& e = entry[picture.pixels[i]]; e < 0) {
        e = static_cast<int>(drawn.size());
        drawn.push_back(picture.palette[picture.pixels[i]]);
      }
    }
  const auto transparent = static_cast<GifPixelType>(drawn.size());

  GraphicsControlBlock control{};
  control.DisposalMode = taken_off ? DISPOSE_PREVIOUS : DISPOSE_DO_NOT;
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
      line[static_cast<std::size_t>(x)] = same(i) ? transparent : static_cast<GifPixelType>(entry[picture.pixels[i]]);
    }
    if (EGifPutLine(gif_, line.data(), width) == GIF_ERROR) return fail();
  }
}

void GifAnimation::close() {
  if (gif_ == nullptr) return;
  int code = 0;
  int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (closed == GIF_ERROR && error_.empty()) error_ = std::string("GIF: ") + GifErrorString(code);
}

}  // namespace platform::picture
