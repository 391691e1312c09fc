// The generated font table holds the IBM VGA ROM's glyphs of the 400-line
// text mode: a handful of codes checked against the ROM's patterns.
#include "platform/picture/vga_font.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/picture/rom_glyphs.h"

using namespace platform::picture;
using rom_glyphs::kRomGlyphs;
using rom_glyphs::RomGlyph;

namespace {

std::string as_dots(std::uint8_t bits) {
  std::string s;
  for (int x = 0; x < 8; ++x) s += (bits & (0x80 >> x)) ? '#' : '.';
  return s;
}

TEST(VgaFont, GlyphsAreTheRomPatterns) {
  for (const RomGlyph& want : kRomGlyphs) {
    const Glyph& glyph = kVgaFont[static_cast<std::size_t>(want.code)];
    for (int row = 0; row < kGlyphHeight; ++row)
      EXPECT_EQ(as_dots(glyph[static_cast<std::size_t>(row)]), want.rows[row])
          << want.what << " (" << std::hex << want.code << "), row " << std::dec << row;
  }
}

TEST(VgaFont, EveryCodeButTheBlanksHasDots) {
  for (int code = 0; code < 256; ++code) {
    bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    bool any = false;
    for (std::uint8_t bits : kVgaFont[static_cast<std::size_t>(code)]) any = any || bits != 0;
    EXPECT_EQ(any, !blank) << "code " << std::hex << code;
  }
}

}  // namespace
