// Code page 437 both ways, checked over the whole (small) domain.
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::text::cp437;

namespace {

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  // Byte 0 is left out of the round trip, because a space must come back as 20h and never as 0.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(from_unicode(kGlyphs[static_cast<std::size_t>(b)]), b) << std::hex << b;
  EXPECT_EQ(from_unicode(U' '), 0x20) << "a blank is a space, not the empty cell";
}

// The refusal is -1, outside 0 to 255, so it cannot be mistaken for a byte.
TEST(Cp437, GlyphsWithoutAByteAreRefused) {
  for (char32_t cp : {U'\u20AC', U'\u0100', U'\uFFFD', U'\U0001F600', U'\u2600'}) EXPECT_EQ(from_unicode(cp), -1);
}

TEST(Cp437, Utf8FormsMatchTheGlyphTable) {
  const auto& utf8 = utf8_glyphs();
  EXPECT_EQ(std::string(utf8[0xDB].bytes, utf8[0xDB].length), "\u2588");
  EXPECT_EQ(std::string(utf8[0x01].bytes, utf8[0x01].length), "\u263A");
  EXPECT_EQ(std::string(utf8[0x41].bytes, utf8[0x41].length), "A");
  EXPECT_EQ(std::string(utf8[0xFF].bytes, utf8[0xFF].length), "\u00A0");
  for (const Utf8Glyph& g : utf8) {
    ASSERT_GE(g.length, 1);
    ASSERT_LE(g.length, 3);
    // The cast matters where char is signed: the E2h that begins U+2588 would be negative there
    // and fail the comparison.
    for (int i = 0; i < g.length; ++i) ASSERT_GE(static_cast<unsigned char>(g.bytes[i]), 0x20) << "no control byte";
  }
}

TEST(Cp437, ReadableLinesAreTheFileAsItReads) {
  struct Case {
    std::string bytes, lines;
  };
  // Only the last line end is dropped, so two of them leave one "\n". The literal is split after
  // \x01 because the hex escape would otherwise take in the 'c'. The explicit length 4 keeps the
  // NUL in the string.
  const Case cases[] = {
      {"zELK Application\r\n\rName:  Nyx\r\n", "zELK Application\nName:  Nyx"},  // CR LF CR, the last line end
      {"Ren\x82 Tillman\r\n\xB0\xDB\r\n", "Ren\u00e9 Tillman\n\u2591\u2588"},
      {"a\tb\x01"
       "c\x1A\x7F\r\n",
       "a\tbc\u2302"},  // a tab kept, control codes left out, 7Fh a glyph
      {std::string("x\0y\xFF", 4), "xy\u00a0"},
      {"\r\n\r\n", "\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(readable_lines(c.bytes), c.lines) << c.bytes;
}

}  // namespace
