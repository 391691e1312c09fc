// The IBM VGA ROM's glyphs as its 400-line text modes show them: the 8x16
// font with the BIOS's 9-dot alternates copied over 19 of its codes; 256
// glyphs of 16 rows, bit 7 the leftmost dot. The table is generated at build
// time from the fonts-pc package's Px_IBM_VGA8.ttf and Px_IBM_VGA9.ttf (the
// Oldschool PC Font Pack by VileR, CC BY-SA 4.0) by make_font_table.cpp and
// compiled in: nothing is read at run time.
#pragma once

#include <array>
#include <cstdint>

namespace platform::picture {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

using Glyph = std::array<std::uint8_t, kGlyphHeight>;

extern const std::array<Glyph, 256> kVgaFont;

}  // namespace platform::picture
