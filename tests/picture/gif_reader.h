// A GIF read back through giflib and played: each frame drawn over the last,
// its transparent pixels showing what was there, then disposed of as it asks
// (left, or put back as it was before), as a viewer shows it, with its delay.
// For the tests and the GIF writer's fuzz target alike (no test framework
// here).
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace picture_testing {

struct PlayedGif {
  std::vector<std::vector<std::uint8_t>> frames;  // packed RGB
  std::vector<int> delays;
  std::vector<int> disposals;  // each frame's disposal method
  std::vector<int> areas;      // each frame's rectangle, in pixels
  bool loops = false;
};

// The GIF played, or nothing when giflib cannot read it.
inline std::optional<PlayedGif> read_gif(const std::vector<std::uint8_t>& bytes) {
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
    if (gif != nullptr) DGifCloseFile(gif, &code);
    return std::nullopt;
  }
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight * 3);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock control;
    DGifSavedExtensionToGCB(gif, i, &control);
    const std::vector<std::uint8_t> before = canvas;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int index = image.RasterBits[y * d.Width + x];
        if (index == control.TransparentColor) continue;  // what is there shows through
        const GifColorType& c = d.ColorMap->Colors[index];
        std::uint8_t* p = &canvas[(static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left + x) * 3];
        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
      }
    out.delays.push_back(control.DelayTime);
    out.disposals.push_back(control.DisposalMode);
    out.areas.push_back(d.Width * d.Height);
    out.frames.push_back(canvas);
    // Once its time is up: left, put back as it was, or cleared to the
    // background (black here, as browsers clear to transparent over white
    // and no frame of ours asks for it).
    if (control.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = before;
    } else if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = 0; y < d.Height; ++y)
        std::fill_n(&canvas[(static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left) * 3], d.Width * 3, 0);
    }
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
