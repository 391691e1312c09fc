// Code page 437 both ways, checked over the whole (small) domain.
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::text::cp437;

namespace {

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int b = 1; b < 256; ++b) EXPECT_EQ(from_unicode(kGlyphs[static_cast<std::size_t>(b)]), b) << std::hex << b;
  EXPECT_EQ(from_unicode(U' '), 0x20) << "a blank is a space, not the empty cell";
}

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
    for (int i = 0; i < g.length; ++i) ASSERT_GE(static_cast<unsigned char>(g.bytes[i]), 0x20) << "no control byte";
  }
}

}  // namespace
