// The picture's protocols as producers of bytes: what kitty's graphics
// protocol, sixel and the painter over them write, read back as a terminal
// takes it, is the VGA picture, and a change sends only its rectangles.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/vga.h"
#include "platform/picture/picture.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/picture_painter.h"
#include "platform/terminal/sixel_graphics.h"
#include "tests/support/graphics_decoders.h"

using namespace platform;
using namespace platform::terminal;
using namespace platform::testing_support;

namespace {

constexpr PixelSize kCell{10, 16};  // a terminal cell, not the VGA's 9x16

void put(machine::VgaText& vga, int col, int row, const std::string& text, std::uint8_t attr) {
  for (char c : text) vga.at(col++, row) = machine::Cell{static_cast<std::uint8_t>(c), attr};
}

// A screen in all 16 colours on blue, nothing blinking; `variant` moves the
// text and changes its colours, for a second picture that differs
// everywhere there is text.
machine::VgaText screen(int variant = 0) {
  machine::VgaText vga;
  vga.cursor_shape = machine::kCursorHidden;
  for (int row = 0; row < machine::kRows; ++row)
    for (int col = 0; col < machine::kColumns; ++col) vga.at(col, row) = machine::Cell{0xB0, 0x17};
  for (int c = 1; c < 16; ++c) {
    // Appended, not "C" + std::string: GCC 12 at -O2 takes that for a memcpy
    // that may overlap (-Wrestrict, a false positive).
    std::string text = "C";
    text += std::to_string(c);
    text += '\xDB';
    put(vga, 2 + c * 4 + variant, 2 + c, text, static_cast<std::uint8_t>(((c + variant) % 16) | (variant % 8) << 4));
  }
  return vga;
}

// A VGA state as the painters' protocols take it.
struct Picture {
  explicit Picture(const machine::VgaText& vga)
      : pixels(static_cast<std::size_t>(picture::kWidth) * picture::kHeight), colours(picture::dac_colours(vga)) {
    picture::render_indexed(vga, 0, pixels.data(), picture::kWidth);
  }
  ScaledPicture at(int scale) const { return ScaledPicture{pixels.data(), &colours, scale}; }
  std::vector<std::uint8_t> pixels;
  std::array<machine::Rgb, 256> colours;
};

// `base` with the rectangle `r` of `part` (an image of the same size) over it.
RgbImage with_rect(RgbImage base, const RgbImage& part, PixelRect r) {
  for (int y = r.y; y < r.bottom(); ++y)
    std::copy_n(part.at(r.x, y), static_cast<std::size_t>(r.width) * 3, base.at(r.x, y));
  return base;
}

bool inside(PixelRect r, PixelRect outer) {
  return r.x >= outer.x && r.y >= outer.y && r.right() <= outer.right() && r.bottom() <= outer.bottom();
}

// ---- Kitty

TEST(KittyGraphics, TheWholePictureIsTheVgaPictureAtEachScale) {
  Picture p(screen());
  for (int scale : {1, 2, 3}) {
    std::string out;
    KittyGraphics kitty;
    kitty.show_whole(p.at(scale), out);
    KittyScreen terminal;
    terminal.take(out);
    EXPECT_EQ(terminal.error(), "") << scale;
    ASSERT_NE(terminal.image(kKittyImageId), nullptr) << scale;
    EXPECT_TRUE(*terminal.image(kKittyImageId) == vga_rgb(screen(), scale)) << scale;
    EXPECT_EQ(terminal.uploads(), 1);
    EXPECT_GT(terminal.chunks(), 1) << "a payload long enough to be cut into chunks, at scale " << scale;
    // Shown again: the first image is taken off, the second takes its place.
    kitty.show_whole(p.at(scale), out);
    KittyScreen again;
    again.take(out);
    EXPECT_EQ(again.error(), "");
    EXPECT_EQ(again.deletes(), 2);
    EXPECT_TRUE(*again.image(kKittyImageId) == vga_rgb(screen(), scale));
  }
}

// Each rectangle replaced over the first picture brings that rectangle of
// the second, and nothing else changes; from a pixel to the whole, small
// ones as raw rows, large ones as PNG.
TEST(KittyGraphics, AReplacedRectangleBringsThatRectangleOnly) {
  const int scale = 2;
  Picture first(screen()), second(screen(3));
  RgbImage before = vga_rgb(screen(), scale), after = vga_rgb(screen(3), scale);
  ASSERT_FALSE(before == after);
  bool raw = false, png = false;
  for (PixelRect r : {PixelRect{37, 61, 1, 1}, PixelRect{72, 96, 18, 32}, PixelRect{0, 64, 1440, 32},
                      PixelRect{40, 60, 600, 300}, PixelRect{1439, 0, 1, 800}, PixelRect{0, 0, 1440, 800}}) {
    std::string out;
    KittyGraphics kitty;
    kitty.show_whole(first.at(scale), out);
    kitty.replace(second.at(scale), r, out);
    KittyScreen terminal;
    terminal.take(out);
    EXPECT_EQ(terminal.error(), "") << r.x << "," << r.y;
    EXPECT_EQ(terminal.edits(), (std::vector<PixelRect>{r}));
    ASSERT_NE(terminal.image(kKittyImageId), nullptr);
    EXPECT_TRUE(*terminal.image(kKittyImageId) == with_rect(before, after, r)) << r.x << "," << r.y;
    (terminal.pngs() == 2 ? png : raw) = true;
  }
  EXPECT_TRUE(raw && png) << "the cases cover both ways of sending pixels";
}

TEST(KittyGraphics, RemoveTakesTheImageOff) {
  Picture p(screen());
  std::string out;
  KittyGraphics kitty;
  kitty.show_whole(p.at(1), out);
  kitty.remove(out);
  KittyScreen terminal;
  terminal.take(out);
  EXPECT_EQ(terminal.error(), "");
  EXPECT_EQ(terminal.image(kKittyImageId), nullptr);
}

// ---- Sixel

TEST(SixelGraphics, TheWholePictureWithinOneLevelInSixteenRegisters) {
  Picture p(screen());
  for (int scale : {1, 2}) {
    std::string out;
    SixelGraphics sixel(kCell);
    sixel.show_whole(p.at(scale), out);
    SixelScreen terminal(kCell, PixelRect{0, 0, picture::kWidth * scale, picture::kHeight * scale});
    terminal.take(out);
    EXPECT_EQ(terminal.error(), "") << "a VT340 of 16 registers takes it, at scale " << scale;
    EXPECT_EQ(terminal.undrawn(), 0);
    EXPECT_EQ(terminal.outside(), 0);
    EXPECT_EQ(terminal.most_registers(), 16) << "the screen shows 16 colours";
    EXPECT_LE(worst_difference(terminal.canvas(), vga_rgb(screen(), scale)), 1) << scale;
  }
}

// A rectangle is widened to the terminal's cells it starts in and drawn
// from that cell; around it the first picture stays.
TEST(SixelGraphics, AReplacedRectangleIsDrawnFromItsCellOnly) {
  Picture first(screen()), second(screen(3));
  RgbImage before = vga_rgb(screen(), 1), after = vga_rgb(screen(3), 1);
  SixelGraphics sixel(kCell);
  for (auto [r, aligned] : {std::pair{PixelRect{13, 20, 30, 10}, PixelRect{10, 16, 33, 14}},
                            std::pair{PixelRect{40, 48, 9, 16}, PixelRect{40, 48, 9, 16}},
                            std::pair{PixelRect{715, 399, 5, 1}, PixelRect{710, 384, 10, 16}},
                            std::pair{PixelRect{0, 0, 720, 400}, PixelRect{0, 0, 720, 400}}}) {
    ASSERT_EQ(sixel.align(r), aligned);
    std::string out;
    sixel.show_whole(first.at(1), out);
    sixel.replace(second.at(1), aligned, out);
    SixelScreen terminal(kCell, PixelRect{0, 0, picture::kWidth, picture::kHeight});
    terminal.take(out);
    EXPECT_EQ(terminal.error(), "") << r.x << "," << r.y;
    ASSERT_EQ(terminal.images().size(), 2u);
    EXPECT_EQ(terminal.images()[1], aligned);
    EXPECT_LE(worst_difference(terminal.canvas(), with_rect(before, after, aligned)), 1) << r.x << "," << r.y;
  }
}

// A sixel colour is in per cent: every 8-bit component comes back within
// one level, and the VGA's 64 levels among them.
TEST(SixelGraphics, PerCentComesBackWithinOneLevel) {
  for (int v = 0; v < 256; ++v) {
    EXPECT_LE(sixel_percent(v), 100) << v;
    EXPECT_LE(std::abs(from_sixel_percent(sixel_percent(v)) - v), 1) << v;
  }
}

// A text screen shows 16 DAC registers at most; a picture of more (which no
// text screen is) still keeps to the terminal's 16, the rest drawn in the
// last register's colour.
TEST(SixelGraphics, MoreThanSixteenColoursShareTheLastRegister) {
  constexpr int kStrips = 20, kStrip = picture::kWidth / kStrips;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(picture::kWidth) * picture::kHeight);
  std::array<machine::Rgb, 256> colours{};
  for (int s = 0; s < kStrips; ++s)
    colours[static_cast<std::size_t>(100 + s)] =
        machine::Rgb{static_cast<std::uint8_t>(s * 12), static_cast<std::uint8_t>(255 - s * 12), 128};
  for (int y = 0; y < picture::kHeight; ++y)
    for (int x = 0; x < picture::kWidth; ++x)
      pixels[static_cast<std::size_t>(y) * picture::kWidth + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(100 + x / kStrip);
  std::string out;
  SixelGraphics(kCell).show_whole(ScaledPicture{pixels.data(), &colours, 1}, out);
  SixelScreen terminal(kCell, PixelRect{0, 0, picture::kWidth, picture::kHeight});
  terminal.take(out);
  EXPECT_EQ(terminal.error(), "");
  EXPECT_EQ(terminal.undrawn(), 0);
  for (int s = 0; s < kStrips; ++s) {
    const machine::Rgb& want = colours[static_cast<std::size_t>(100 + std::min(s, 15))];
    const std::uint8_t* got = terminal.canvas().at(s * kStrip + 1, 200);
    EXPECT_LE(std::abs(got[0] - want.r), 1) << s;
    EXPECT_LE(std::abs(got[1] - want.g), 1) << s;
    EXPECT_LE(std::abs(got[2] - want.b), 1) << s;
  }
}

// ---- The painter over either protocol

// What a terminal of either protocol shows of the painter's output.
struct Shown {
  explicit Shown(bool kitty, int scale)
      : kitty(kitty), sixel(kCell, PixelRect{0, 0, picture::kWidth * scale, picture::kHeight * scale}) {}
  void take(const std::string& out) { kitty ? kitty_screen.take(out) : sixel.take(out); }
  std::string error() const { return kitty ? kitty_screen.error() : sixel.error(); }
  // Whether it shows `vga`'s picture (sixel's within one level).
  bool shows(const machine::VgaText& vga, int scale) const {
    RgbImage want = vga_rgb(vga, scale);
    if (!kitty) return worst_difference(sixel.canvas(), want) <= 1 && sixel.undrawn() == 0;
    const RgbImage* image = kitty_screen.image(kKittyImageId);
    return image != nullptr && *image == want;
  }
  // The rectangles sent, the whole picture's first.
  std::vector<PixelRect> rects() const { return kitty ? kitty_screen.sent() : sixel.images(); }
  bool kitty;
  KittyScreen kitty_screen;
  SixelScreen sixel;
};

class PicturePainterTest : public ::testing::TestWithParam<bool> {
 protected:
  PicturePainter painter_{GetParam() ? std::unique_ptr<PictureProtocol>(std::make_unique<KittyGraphics>())
                                     : std::make_unique<SixelGraphics>(kCell)};
  std::string paint(const machine::VgaText& vga) {
    std::string out;
    painter_.paint(vga, 0, out);
    return out;
  }
  // The terminal's pixels of the cell (col, row) at `scale`, widened as the
  // protocol widens a rectangle.
  PixelRect cell(int col, int row, int scale) const {
    PixelRect r{col * picture::kCellWidth * scale, row * picture::kCellHeight * scale, picture::kCellWidth * scale,
                picture::kCellHeight * scale};
    return GetParam() ? r : SixelGraphics(kCell).align(r);
  }
};

TEST_P(PicturePainterTest, TheWholePictureThenOnlyTheRectanglesThatChanged) {
  const int scale = 2;
  painter_.set_scale(scale);
  Shown shown(GetParam(), scale);
  machine::VgaText vga = screen();
  std::string out = paint(vga);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos) << "the terminal's cursor is hidden";
  shown.take(out);
  EXPECT_TRUE(shown.shows(vga, scale));
  ASSERT_EQ(shown.rects().size(), 1u);

  EXPECT_EQ(paint(vga), "") << "nothing changed, nothing sent";

  // Two cells far apart: a rectangle each, inside its cell.
  put(vga, 40, 3, "X", 0x1E);
  put(vga, 70, 21, "Y", 0x4F);
  shown.take(paint(vga));
  EXPECT_EQ(shown.error(), "");
  EXPECT_TRUE(shown.shows(vga, scale));
  std::vector<PixelRect> rects = shown.rects();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_TRUE(inside(rects[1], cell(40, 3, scale))) << rects[1].x << "," << rects[1].y;
  EXPECT_TRUE(inside(rects[2], cell(70, 21, scale))) << rects[2].x << "," << rects[2].y;

  // A DAC register of the background changed: every row shows it.
  vga.dac[1] = machine::Rgb6{10, 20, 30};
  shown.take(paint(vga));
  EXPECT_EQ(shown.error(), "");
  EXPECT_TRUE(shown.shows(vga, scale));
}

TEST_P(PicturePainterTest, ANewScaleSendsTheWholePictureAgain) {
  machine::VgaText vga = screen();
  painter_.set_scale(1);
  paint(vga);
  painter_.set_scale(2);
  Shown shown(GetParam(), 2);
  shown.take(paint(vga));
  EXPECT_EQ(shown.error(), "");
  EXPECT_TRUE(shown.shows(vga, 2));
  EXPECT_EQ(shown.rects(), (std::vector<PixelRect>{PixelRect{0, 0, 1440, 800}}));
}

INSTANTIATE_TEST_SUITE_P(Protocols, PicturePainterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kitty" : "Sixel"; });

}  // namespace
