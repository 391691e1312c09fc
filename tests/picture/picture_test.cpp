// The VGA picture from VGA states built here: glyph dots in the cell's two
// colours, the ninth column, palette and DAC, blink and the cursor.
#include "platform/picture/picture.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/picture/vga_font.h"

using namespace platform;
using namespace platform::picture;

namespace {

// The picture's pixels as 0xRRGGBB, for comparisons and messages.
class Pixels {
 public:
  // Renders once and keeps the bytes, so a later change to `vga` never shows here; the tests make
  // a new Pixels after each change of state or frame.
  Pixels(const machine::VgaText& vga, std::uint64_t frame) : rgb_(render_rgb(vga, frame)) {}
  std::uint32_t at(int x, int y) const {
    // Rows are packed with no padding, three bytes a pixel: (1, 2) starts at byte (2 * 720 + 1) *
    // 3 = 4323. Nothing checks the range, so callers keep x below kWidth and y below kHeight.
    std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
    return static_cast<std::uint32_t>(rgb_[i] << 16 | rgb_[i + 1] << 8 | rgb_[i + 2]);
  }
  // Pixel (x, y) of the cell at (col, row), 0-based.
  std::uint32_t in_cell(int col, int row, int x, int y) const {
    return at(col * kCellWidth + x, row * kCellHeight + y);
  }

 private:
  std::vector<std::uint8_t> rgb_;
};

// Indexed by the attribute's 4-bit colour number. Entry 6 is brown, with its green at 0x55 rather
// than 0xAA, because the default palette sends colour 6 to DAC 20.
constexpr std::uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A default VgaText shows a blinking underline cursor on the top row. Hiding it keeps its lines
// out of the cells tested there, and its blink out of comparisons between frames.
machine::VgaText quiet_screen() {
  machine::VgaText vga;
  vga.cursor_shape = machine::kCursorHidden;
  return vga;
}

// Bit 7 is the leftmost dot. The ninth column (x = 8) is never a dot here, so a caller testing
// codes 0xC0 to 0xDF must work out that column itself.
bool glyph_dot(int ch, int x, int y) {
  return x < 8 && (kVgaFont[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)] & (0x80 >> x));
}

TEST(Picture, IsTheTextScreenInNineBySixteenCells) {
  EXPECT_EQ(kWidth, 720);
  EXPECT_EQ(kHeight, 400);
}

TEST(Picture, EveryDefaultColourShowsItsVgaRgb) {
  machine::VgaText vga = quiet_screen();
  for (int c = 0; c < 16; ++c)
    vga.at(c, 0) = machine::Cell{0xDB, static_cast<std::uint8_t>(c)};  // full block in colour c
  // Only eight backgrounds can be tried: blinking is on by default, so bit 7 of the attribute
  // means blink, and c = 8 would give a blinking cell on black instead of a ninth colour.
  for (int c = 0; c < 8; ++c) vga.at(c, 1) = machine::Cell{0x20, static_cast<std::uint8_t>(c << 4)};
  Pixels p(vga, 0);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(p.in_cell(c, 0, 4, 8), kColours[c]) << "foreground " << c;
  for (int c = 0; c < 8; ++c) EXPECT_EQ(p.in_cell(c, 1, 4, 8), kColours[c]) << "background " << c;
}

TEST(Picture, ACellShowsItsGlyphInItsTwoColours) {
  struct Case {
    std::uint8_t ch, attr;
    std::uint32_t fg, bg;
  };
  // The low four bits pick the foreground and the next three the background: 0x46 is colour 6 on
  // colour 4. None of these codes is in 0xC0 to 0xDF, so the ninth column must be plain
  // background, as glyph_dot has it.
  const Case cases[] = {
      {'A', 0x1E, 0xFFFF55, 0x0000AA},   // yellow on blue
      {'g', 0x70, 0x000000, 0xAAAAAA},   // black on light grey
      {0xB1, 0x46, 0xAA5500, 0xAA0000},  // brown (DAC 20) on red
  };
  for (const Case& c : cases) {
    machine::VgaText vga = quiet_screen();
    vga.at(37, 11) = machine::Cell{c.ch, c.attr};
    Pixels p(vga, 0);
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        ASSERT_EQ(p.in_cell(37, 11, x, y), glyph_dot(c.ch, x, y) ? c.fg : c.bg)
            << "code " << std::hex << int{c.ch} << " dot " << std::dec << x << "," << y;
    EXPECT_EQ(p.in_cell(36, 11, 4, 4), 0x000000) << "the neighbour keeps its own blank";
  }
}

TEST(Picture, NinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
  struct Case {
    std::uint8_t ch;
    bool repeats;
  };
  // 0xC0 and 0xDF are the two ends of the range that repeats, and 0xBF and 0xE0 lie just outside
  // it, so a bound that is off by one fails.
  const Case cases[] = {{0xC4, true},  {0xC0, true},  {0xDF, true},  {0xDB, true},
                        {0x41, false}, {0xB0, false}, {0xE0, false}, {0xBF, false}};
  for (const Case& c : cases) {
    machine::VgaText vga = quiet_screen();
    vga.at(0, 0) = machine::Cell{c.ch, 0x0F};
    Pixels p(vga, 0);
    int shown_dots = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      bool eighth = glyph_dot(c.ch, 7, y);
      bool want = c.repeats && eighth;
      EXPECT_EQ(p.in_cell(0, 0, 8, y), want ? 0xFFFFFFu : 0u) << "code " << std::hex << int{c.ch} << " line " << y;
      shown_dots += want;
    }
    // A glyph with no dot in its eighth column would pass whether or not the column is repeated,
    // so a repeating case must have at least one such dot.
    if (c.repeats) {
      EXPECT_GT(shown_dots, 0) << "the case shows nothing: code " << std::hex << int{c.ch};
    }
  }
}

// The pixels that show DAC register `dac`, as the picture of `vga` has them.
std::vector<bool> pixels_of_register(const machine::VgaText& vga, int dac) {
  std::vector<std::uint8_t> index(static_cast<std::size_t>(kWidth) * kHeight);
  // The indexed picture holds one byte a pixel, the DAC register number, and not an RGB value. Two
  // registers of the same colour therefore stay apart in the mask.
  render_indexed(vga, 0, index.data(), kWidth);
  std::vector<bool> out(index.size());
  for (std::size_t i = 0; i < index.size(); ++i) out[i] = index[i] == dac;
  return out;
}

TEST(Picture, APaletteOrDacWriteChangesExactlyThePixelsOfThatColour) {
  machine::VgaText base = quiet_screen();
  const std::uint8_t attrs[] = {0x07, 0x70, 0x1E, 0x06, 0x4F, 0x17, 0x61, 0x08};
  // Six codes and eight attributes step together, giving 24 different pairs before they repeat. No
  // attribute has bit 7 set, so the whole screen is steady, and 0x06 and 0x61 put colour 6 on it
  // for the DAC 20 and DAC 6 cases.
  for (int i = 0; i < machine::kColumns * machine::kRows; ++i)
    base.cell(static_cast<std::size_t>(i)) =
        machine::Cell{static_cast<std::uint8_t>("Az\xC4\xB1\xDC "[i % 6]), attrs[i % 8]};
  struct Case {
    const char* what;
    // Counted in the picture before the change; -1 means that no pixel may change. The palette
    // case names register 1 because that is where colour 1 pointed before it was sent to DAC 63.
    int dac_changed;  // the register whose pixels change
    void (*change)(machine::VgaText&);
    std::uint32_t now;
  };
  const Case cases[] = {
      {"DAC 7 to red", 7,
       [](machine::VgaText& v) {
         v.dac[7] = machine::Rgb6{0x3F, 0, 0};
       },
       0xFF0000},
      {"DAC 20 (brown) to green", 20,
       [](machine::VgaText& v) {
         // DAC values have six bits, scaled to eight for the picture: 0x2A (42 of 63) shows as
         // 0xAA (170 of 255), and 0x3F as 0xFF.
         v.dac[20] = machine::Rgb6{0, 0x2A, 0};
       },
       0x00AA00},
      {"DAC 6 (not shown: colour 6 is DAC 20)", -1,
       [](machine::VgaText& v) {
         v.dac[6] = machine::Rgb6{0x3F, 0x3F, 0x3F};
       },
       0},
      {"palette register 1 to DAC 63", 1, [](machine::VgaText& v) { v.palette[1] = 63; }, 0xFFFFFF},
  };
  Pixels before(base, 0);
  for (const Case& c : cases) {
    machine::VgaText vga = base;
    c.change(vga);
    Pixels after(vga, 0);
    // The mask comes from `base`, not `vga`: once palette register 1 points to DAC 63, no pixel
    // shows register 1 any more and the mask would be empty.
    std::vector<bool> changes =
        c.dac_changed < 0 ? std::vector<bool>(kWidth * kHeight) : pixels_of_register(base, c.dac_changed);
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool should = changes[static_cast<std::size_t>(y) * kWidth + x];
        ASSERT_EQ(after.at(x, y), should ? c.now : before.at(x, y)) << c.what << " at " << x << "," << y;
        changed += should;
      }
    // If the register were hardly on the screen, the loop above would prove little, so the case
    // must change a good number of pixels.
    if (c.dac_changed >= 0) {
      EXPECT_GT(changed, 1000) << c.what;
    }
  }
}

TEST(Picture, BlinkingCellsShowTheirGlyphInTheOnHalfOfTheCycle) {
  struct Case {
    bool blink_enabled;
    std::uint64_t frame;
    bool glyph_shown;
    std::uint32_t bg;
  };
  // Text blinks in a cycle of 32 frames, 16 with the glyph and 16 without. Frame 70 * 60 + 16 =
  // 4216 is 24 frames into its cycle (4216 - 131 * 32), so the glyph is off.
  const Case cases[] = {
      {true, 0, true, 0x0000AA},   {true, 15, true, 0x0000AA}, {true, 16, false, 0x0000AA},
      {true, 31, false, 0x0000AA}, {true, 32, true, 0x0000AA}, {true, 70 * 60 + 16, false, 0x0000AA},
      {false, 16, true, 0x5555FF},  // blink off: bit 7 brightens the background
  };
  for (const Case& c : cases) {
    machine::VgaText vga = quiet_screen();
    vga.blink_enabled = c.blink_enabled;
    // 0x9E is bit 7, background 1 and foreground 14. With blinking off, bit 7 joins the background
    // and makes it colour 9, 0x5555FF.
    vga.at(5, 5) = machine::Cell{'A', 0x9E};
    vga.at(6, 5) = machine::Cell{'A', 0x1E};  // the same without bit 7: always shown
    Pixels p(vga, c.frame);
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x) {
        bool dot = glyph_dot('A', x, y);
        ASSERT_EQ(p.in_cell(5, 5, x, y), dot && c.glyph_shown ? 0xFFFF55 : c.bg)
            << "frame " << c.frame << " dot " << x << "," << y;
        ASSERT_EQ(p.in_cell(6, 5, x, y), dot ? 0xFFFF55 : 0x0000AA) << "frame " << c.frame;
      }
  }
}

TEST(Picture, CursorCoversItsScanLinesInTheCellsForegroundAndBlinks) {
  struct Case {
    std::uint16_t shape;
    std::uint64_t frame;
    int first, last;  // lines covered; first > last for none
  };
  // The cursor turns every 8 frames, twice as often as text: frame 7 still shows it, 8 and 9 do
  // not, and 16 shows it again. A hidden shape covers nothing even in the half that would show it.
  const Case cases[] = {
      {machine::kCursorUnderline, 0, 13, 14}, {machine::kCursorUnderline, 7, 13, 14},
      {machine::kCursorUnderline, 8, 0, -1},  {machine::kCursorUnderline, 16, 13, 14},
      {machine::kCursorBlock, 0, 0, 15},      {machine::kCursorBlock, 9, 0, -1},
      {machine::kCursorHidden, 0, 0, -1},
  };
  for (const Case& c : cases) {
    machine::VgaText vga;
    vga.cursor_shape = c.shape;
    vga.move_cursor(12, 20);
    // The cell holds a space, so each foreground pixel in it comes from the cursor. The loop below
    // takes in the ninth column too, which the cursor must cover as well.
    vga.at(12, 20) = machine::Cell{' ', 0x1C};  // light red on blue: the cursor is light red
    Pixels p(vga, c.frame);
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x) {
        bool covered = y >= c.first && y <= c.last;
        ASSERT_EQ(p.in_cell(12, 20, x, y), covered ? 0xFF5555 : 0x0000AA)
            << "shape " << std::hex << c.shape << std::dec << " frame " << c.frame << " line " << y;
      }
    EXPECT_EQ(p.in_cell(13, 20, 4, 14), 0x000000) << "only the cursor's cell";
  }
}

TEST(Picture, CursorLinesFollowTheVgaEmulationOfCgaShapes) {
  struct Case {
    std::uint16_t shape;
    int first, last;
  };
  const Case cases[] = {{0x0607, 0x0D, 0x0E}, {0x0007, 0x00, 0x0F}, {0x0D0E, 0x0D, 0x0E}};
  for (const Case& c : cases) {
    CursorLines lines = cursor_lines(c.shape);
    EXPECT_EQ(lines.first, c.first) << std::hex << c.shape;
    EXPECT_EQ(lines.last, c.last) << std::hex << c.shape;
  }
}

TEST(Picture, APhaseChangeShowsOnlyWhereSomethingBlinks) {
  machine::VgaText still = quiet_screen();
  machine::VgaText blinking = quiet_screen();
  blinking.at(3, 3) = machine::Cell{'x', 0x87};
  machine::VgaText blink_off = blinking;
  blink_off.blink_enabled = false;
  machine::VgaText cursor;  // the underline, visible
  struct Case {
    const char* what;
    const machine::VgaText* vga;
    std::uint64_t a, b;
    bool differs;
  };
  const Case cases[] = {
      {"nothing blinks", &still, 0, 16, false},
      {"a blinking cell, same half", &blinking, 0, 15, false},
      {"a blinking cell, other half", &blinking, 15, 16, true},
      {"bit 7 with blink off", &blink_off, 15, 16, false},
      {"cursor, same half", &cursor, 0, 7, false},
      {"cursor, other half", &cursor, 7, 8, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(phase_change_shows(*c.vga, c.a, c.b), c.differs) << c.what;
    // Rendering both frames ties the quick answer to the pixels: a false "no" would leave a stale
    // picture on the display, a false "yes" would redraw for nothing.
    bool pictures_differ = render_rgb(*c.vga, c.a) != render_rgb(*c.vga, c.b);
    EXPECT_EQ(pictures_differ, c.differs) << c.what << ": the pictures themselves";
  }
}

TEST(Picture, TheNextPhaseChangeIsTheFirstTurnThatShows) {
  machine::VgaText still = quiet_screen();
  machine::VgaText blinking = quiet_screen();
  blinking.at(3, 3) = machine::Cell{'x', 0x87};
  machine::VgaText cursor;  // the underline, visible
  struct Case {
    const char* what;
    const machine::VgaText* vga;
    std::uint64_t frame;
    std::optional<std::uint64_t> next;
  };
  // The answer lies strictly after the given frame, even when that frame is itself a turn: text
  // goes from 16 to 32, the cursor from 8 to 16.
  const Case cases[] = {
      {"nothing blinks", &still, 5, std::nullopt},    {"text alone: past the cursor's turn at 8", &blinking, 3, 16},
      {"text alone, from a turn", &blinking, 16, 32}, {"the cursor: its next turn", &cursor, 3, 8},
      {"the cursor, from a turn", &cursor, 8, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_phase_change(*c.vga, c.frame), c.next) << c.what;
    if (c.next) {
      EXPECT_NE(render_rgb(*c.vga, c.frame), render_rgb(*c.vga, *c.next)) << c.what;
    }
  }
  // The start of a frame must count as that frame. If it were rounded into the one before, a wake
  // set for a turn would come too early to see it.
  for (std::uint64_t frame : {0u, 1u, 69u, 70u, 12345u}) EXPECT_EQ(frame_at(frame_start(frame)), frame) << frame;
}

// A display keeps the turn found when it drew the picture; a wake after it
// has passed unseen (the phase back as drawn, 16 frames on) finds the next.
TEST(Picture, TheKeptTurnIsFoundAfreshOnceItHasPassed) {
  machine::VgaText blinking = quiet_screen();
  blinking.at(3, 3) = machine::Cell{'x', 0x87};
  PhaseTurn kept;
  kept.drawn(blinking, 3);
  // The order matters, as one PhaseTurn serves all four. At 15 the kept 16 is still ahead; at 16
  // it has been reached, so 32 is found; at 40 that too has passed, and the next multiple of 16 is
  // 48.
  const std::pair<std::uint64_t, std::optional<std::uint64_t>> cases[] = {{3, 16}, {15, 16}, {16, 32}, {40, 48}};
  for (auto [frame, turn] : cases) EXPECT_EQ(kept.after(blinking, frame), turn) << "at frame " << frame;
  kept.drawn(quiet_screen(), 40);
  EXPECT_EQ(kept.after(quiet_screen(), 1000), std::nullopt);
}

TEST(Picture, RgbaAndStridedRenderingsHoldTheSamePixels) {
  machine::VgaText vga;
  vga.at(0, 0) = machine::Cell{'Q', 0x2E};
  // The last cell of the screen, so that a wrong row or pixel step shows up at the far corner as
  // well as at the first.
  vga.at(79, 24) = machine::Cell{0xC5, 0x5A};
  std::vector<std::uint8_t> rgb = render_rgb(vga, 0);
  const std::size_t stride = kWidth * 4 + 64;  // rows with padding, as a texture may have
  std::vector<std::uint8_t> rgba(stride * kHeight, 0x11);
  render(vga, 0, rgba.data(), stride, PixelFormat::kRgba);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* a = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      const std::uint8_t* b = &rgba[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4];
      ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && b[3] == 0xFF) << x << "," << y;
    }
    for (std::size_t pad = kWidth * 4; pad < stride; ++pad)
      ASSERT_EQ(rgba[static_cast<std::size_t>(y) * stride + pad], 0x11) << "padding written on row " << y;
  }
}

TEST(Picture, IndexedPictureKeepsTheColoursWithAPaletteOfThoseShown) {
  machine::VgaText vga = quiet_screen();
  vga.at(1, 1) = machine::Cell{'A', 0x1E};
  // Register 62 is the default yellow. The palette must merge by colour and not by register: four
  // registers are shown (0, 1, 62 and 63) but only three colours.
  vga.dac[63] = vga.dac[14 + 48];  // white now looks like yellow: one entry for both
  vga.at(2, 1) = machine::Cell{'B', 0x1F};
  IndexedPicture indexed = indexed_picture(vga, 0);
  EXPECT_EQ(indexed.palette.size(), 3u) << "black, blue, yellow";
  std::vector<std::uint8_t> rgb = render_rgb(vga, 0);
  for (std::size_t i = 0; i < indexed.pixels.size(); ++i) {
    machine::Rgb c = indexed.colour(i);
    ASSERT_TRUE(c.r == rgb[i * 3] && c.g == rgb[i * 3 + 1] && c.b == rgb[i * 3 + 2]) << "pixel " << i;
  }
}

}  // namespace

TEST(Picture, RowsThatDifferAreTheOnesARedrawOfThePictureNeeds) {
  machine::VgaText base = quiet_screen();
  base.at(10, 4) = machine::Cell{'x', 0x87};  // blinks
  struct Case {
    const char* what;
    void (*change)(machine::VgaText&);
    std::uint64_t was_frame, now_frame;
    // Rows count from 0 and the end is not included: {4, 5} is row 4 alone and {0, 0} is none.
    // There is one span, so changes on rows 2 and 5 give {2, 6} with the unchanged rows between.
    Rows rows;
  };
  const Case cases[] = {
      {"nothing", [](machine::VgaText&) {}, 0, 1, {0, 0}},
      {"a cell on row 1", [](machine::VgaText& v) { v.at(70, 0).ch = '7'; }, 0, 1, {0, 1}},
      {"cells on rows 3 and 6", [](machine::VgaText& v) { v.at(0, 2).ch = 'a', v.at(5, 5).attr = 0x1F; }, 0, 0, {2, 6}},
      {"the blinking cell's phase", [](machine::VgaText&) {}, 15, 16, {4, 5}},
      {"a DAC write", [](machine::VgaText& v) { v.dac[7].b = 1; }, 0, 0, {0, machine::kRows}},
      {"the blink mode", [](machine::VgaText& v) { v.blink_enabled = false; }, 0, 0, {0, machine::kRows}},
      {"the cursor shown", [](machine::VgaText& v) { v.cursor_shape = machine::kCursorUnderline; }, 0, 0, {0, 1}},
      {"the cursor moved", [](machine::VgaText& v) { v.move_cursor(5, 8); }, 0, 0, {0, machine::kRows}},
  };
  for (const Case& c : cases) {
    machine::VgaText now = base;
    c.change(now);
    Rows rows = rows_that_differ(base, c.was_frame, now, c.now_frame);
    EXPECT_EQ(rows, c.rows) << c.what;
    // The picture of `base` with those rows drawn again is the picture of
    // `now`: no row outside them changed.
    const std::size_t stride = kWidth * 4;
    std::vector<std::uint8_t> redrawn(stride * kHeight), fresh(stride * kHeight);
    render(base, c.was_frame, redrawn.data(), stride, PixelFormat::kRgba);
    // Draws over the old picture in the same buffer. A span that is too small leaves old pixels
    // behind and fails below; one that is too large still gives the right picture, so only the
    // check of `rows` above catches it.
    render(now, c.now_frame, redrawn.data(), stride, PixelFormat::kRgba, rows);
    render(now, c.now_frame, fresh.data(), stride, PixelFormat::kRgba);
    EXPECT_EQ(redrawn, fresh) << c.what;
  }
}
