// PNG and GIF files of the picture, read back through libpng and giflib.
#include <gtest/gtest.h>

#include "platform/picture/gif_animation.h"
#include "platform/picture/png_image.h"
#include "tests/picture/gif_playback.h"

using namespace platform;
using namespace platform::picture;
using picture_testing::play;
using picture_testing::PlayedGif;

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
  std::vector<std::uint8_t> bytes = gif.finish(370'000, error);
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
  EXPECT_TRUE(GifAnimation().finish(1'000'000, error).empty());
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
