// A GIF read back through giflib and played: each frame drawn over the last,
// as a viewer shows it, with its delay.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace picture_testing {

struct PlayedGif {
  std::vector<std::vector<std::uint8_t>> frames;  // packed RGB
  std::vector<int> delays;
  bool loops = false;
};

inline PlayedGif play(const std::vector<std::uint8_t>& bytes) {
  struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
  } reader{&bytes};
  auto read = [](GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    int take = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), r->bytes->size() - r->at));
    std::memcpy(out, r->bytes->data() + r->at, static_cast<std::size_t>(take));
    r->at += static_cast<std::size_t>(take);
    return take;
  };
  int code = 0;
  GifFileType* gif = DGifOpen(&reader, read, &code);
  PlayedGif out;
  if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR) {
    ADD_FAILURE() << "giflib cannot read it";
    if (gif != nullptr) DGifCloseFile(gif, &code);
    return out;
  }
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight * 3);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType& c = d.ColorMap->Colors[image.RasterBits[y * d.Width + x]];
        std::uint8_t* p = &canvas[(static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left + x) * 3];
        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
      }
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, i, &control);
    out.delays.push_back(control.DelayTime);
    out.frames.push_back(canvas);
  }
  // giflib keeps the blocks before the first image with that image.
  if (gif->ImageCount > 0)
    for (int i = 0; i < gif->SavedImages[0].ExtensionBlockCount; ++i) {
      const ExtensionBlock& e = gif->SavedImages[0].ExtensionBlocks[i];
      if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 && std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0)
        out.loops = true;
    }
  DGifCloseFile(gif, &code);
  return out;
}

}  // namespace picture_testing
