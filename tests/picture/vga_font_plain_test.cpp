// The font table against the plain 8x16 font it starts from, drawn here by
// FreeType as the test runs: the 19 codes of the BIOS's 9-dot alternates and
// the 11 Greek letters of the ROM's own are other shapes, every other code
// is the plain font's glyph at code page 437's code point.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "platform/picture/ttf_glyphs.h"
#include "platform/picture/vga_font.h"
#include "platform/text/cp437.h"

using namespace platform::picture;

namespace {

const std::set<int> kNineDotCodes = {0x1D, 0x30, 0x4D, 0x54, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x6D,
                                     0x76, 0x77, 0x78, 0x91, 0x9B, 0x9D, 0x9E, 0xAB, 0xAC};
const std::set<int> kRomGreekCodes = {0xE0, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xE8, 0xE9, 0xEA, 0xED, 0xEE};

// The plain font's glyph for `code`, its 16 rows of 8 dots.
std::optional<Glyph> plain_glyph(TtfGlyphs& font, int code) {
  std::optional<TtfRows> rows = font.glyph(platform::text::cp437::kGlyphs[static_cast<std::size_t>(code)]);
  if (!rows) return std::nullopt;
  Glyph glyph{};
  for (int y = 0; y < kGlyphHeight; ++y)
    glyph[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>((*rows)[static_cast<std::size_t>(y)] >> 8);
  return glyph;
}

TEST(VgaFont, OnlyTheAlternatesAndTheRomsGreekDifferFromThePlainFont) {
  TtfGlyphs plain(ZELK_VGA_FONT, 8);
  ASSERT_EQ(plain.error(), "");
  for (int code = 0; code < 256; ++code) {
    std::optional<Glyph> before = plain_glyph(plain, code);
    ASSERT_TRUE(before) << plain.error();
    bool replaced = kNineDotCodes.count(code) || kRomGreekCodes.count(code);
    if (replaced) {
      EXPECT_NE(kVgaFont[static_cast<std::size_t>(code)], *before) << "code " << std::hex << code << " is replaced";
    } else {
      EXPECT_EQ(kVgaFont[static_cast<std::size_t>(code)], *before) << "code " << std::hex << code << " is as before";
    }
  }
}

}  // namespace
