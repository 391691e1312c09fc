// PNG and GIF files of the picture, read back through libpng and giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/picture/gif_animation.h"
#include "platform/picture/png_image.h"

using namespace platform;
using namespace platform::picture;

namespace {

VgaText busy_screen(int colours) {
  VgaText vga;
  for (int i = 0; i < kColumns * kRows; ++i)
    vga.cells[static_cast<std::size_t>(i)] =
        Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i % colours)};
  return vga;
}

TEST(PngImage, DecodesToThePicturesPixelsAtEveryBitDepth) {
  // 2, 4, 5 and 16 colours: stored in 1, 2, 4 and 4 bits a pixel.
  for (int colours : {2, 4, 5, 16}) {
    VgaText vga = busy_screen(colours);
    std::string error;
    std::vector<std::uint8_t> png = encode_png(indexed_picture(vga, 0), error);
    ASSERT_FALSE(png.empty()) << error;
    DecodedPng back = decode_png(png, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(back.width, kWidth);
    EXPECT_EQ(back.height, kHeight);
    EXPECT_TRUE(back.rgb == render_rgb(vga, 0)) << colours << " colours";
  }
}

TEST(PngImage, SameScreenSameBytes) {
  std::string error;
  VgaText vga = busy_screen(16);
  EXPECT_EQ(encode_png(indexed_picture(vga, 0), error), encode_png(indexed_picture(vga, 0), error));
}

TEST(PngImage, DecodingRefusesWhatIsNotAPng) {
  std::string error;
  std::vector<std::uint8_t> png = encode_png(indexed_picture(busy_screen(3), 0), error);
  png.resize(png.size() / 2);
  for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{'G', 'I', 'F'}, png}) {
    error.clear();
    DecodedPng back = decode_png(bytes, error);
    EXPECT_TRUE(back.rgb.empty());
    EXPECT_FALSE(error.empty());
  }
}

// A GIF read back: each frame drawn over the last, as a viewer shows it.
struct PlayedGif {
  std::vector<std::vector<std::uint8_t>> frames;  // packed RGB
  std::vector<int> delays;
  bool loops = false;
};

PlayedGif play(const std::vector<std::uint8_t>& bytes) {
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

TEST(GifAnimation, PlaysBackEachPictureForItsTime) {
  VgaText a = busy_screen(16);
  VgaText b = a;
  b.dac[7] = Rgb6{0x3F, 0, 0};  // a palette change: the whole screen's grey
  VgaText c = b;
  c.at(40, 12) = Cell{'#', 0x4E};  // one cell: a small rectangle
  GifAnimation gif;
  gif.add(indexed_picture(a, 0), 0);
  gif.add(indexed_picture(b, 0), 20'000);
  gif.add(indexed_picture(c, 0), 30'000);
  gif.add(indexed_picture(c, 0), 330'000);  // nothing changed: still a frame for its time
  std::string error;
  std::vector<std::uint8_t> bytes = gif.encode(370'000, error);
  ASSERT_FALSE(bytes.empty()) << error;
  PlayedGif played = play(bytes);
  ASSERT_EQ(played.frames.size(), 4u);
  EXPECT_EQ(played.delays, (std::vector<int>{2, 1, 30, 4}));
  EXPECT_TRUE(played.loops);
  const VgaText* want[] = {&a, &b, &c, &c};
  for (std::size_t i = 0; i < played.frames.size(); ++i)
    EXPECT_TRUE(played.frames[i] == render_rgb(*want[i], 0)) << "frame " << i;
}

TEST(GifAnimation, NoFramesIsAnError) {
  std::string error;
  EXPECT_TRUE(GifAnimation().encode(1'000'000, error).empty());
  EXPECT_FALSE(error.empty());
}

TEST(GifAnimation, DelaysKeepTimeAtEachBoundary) {
  struct Case {
    std::vector<std::uint64_t> starts;
    std::uint64_t end;
    std::vector<int> want;
  };
  const Case cases[] = {
      // frames at 70 a second: 1.43 hundredths each, rounded where each starts
      {{0, 14'286, 28'571, 42'857}, 57'143, {1, 2, 1, 2}},
      {{0}, 2'000'000, {200}},
      {{0, 500'000, 514'286}, 2'000'000, {50, 1, 149}},
      {{1'004'000, 1'006'000}, 1'030'000, {1, 2}},  // never 0: at least one hundredth
  };
  for (const Case& c : cases) EXPECT_EQ(hundredths_between(c.starts, c.end), c.want);
}

}  // namespace
