// A terminal that is not UTF-8: what each glyph is sent as, what its 8-bit
// characters type, which set a terminal gets, and the renderer's and the
// decoder's bytes in such a set.
#include "platform/terminal/terminal_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/text/utf8.h"
#include "screens/menu.h"
#include "screens/title.h"

using namespace platform;
using namespace platform::terminal;
using platform::text::codeset_of_locale_name;
using platform::text::locale_codeset;

namespace {

struct GlyphCase {
  std::uint8_t cp437;
  const char* sent;
  bool line_drawing;
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << "cp437 " << std::hex << int{c.cp437}; }

class Latin1Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Latin1Glyphs, EachGlyphIsWhatTheTerminalHasForIt) {
  const TerminalCharset latin1 = TerminalCharset::eight_bit("ISO-8859-1");
  const TerminalCharset::Glyph& g = latin1.glyph(GetParam().cp437);
  EXPECT_EQ(std::string(g.bytes, g.length), GetParam().sent);
  EXPECT_EQ(g.line_drawing, GetParam().line_drawing);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalCharset, Latin1Glyphs,
    ::testing::Values(
        // Latin-1's own characters.
        GlyphCase{'A', "A", false}, GlyphCase{0x82, "\xE9", false} /* é */, GlyphCase{0x9C, "\xA3", false} /* £ */,
        GlyphCase{0xAB, "\xBD", false} /* ½ */, GlyphCase{0xF8, "\xB0", false} /* ° */,
        GlyphCase{0xFF, "\xA0", false} /* no-break space */,
        // Lines, single and double, and the shades from the line drawing set.
        GlyphCase{0xB3, "x", true} /* │ */, GlyphCase{0xC4, "q", true} /* ─ */, GlyphCase{0xDA, "l", true} /* ┌ */,
        GlyphCase{0xC5, "n", true} /* ┼ */, GlyphCase{0xC9, "l", true} /* ╔ */, GlyphCase{0xCD, "q", true} /* ═ */,
        GlyphCase{0xBA, "x", true} /* ║ */, GlyphCase{0xBC, "j", true} /* ╝ */, GlyphCase{0xB5, "u", true} /* ╡ */,
        GlyphCase{0xD0, "v", true} /* ╨ */, GlyphCase{0xCE, "n", true} /* ╬ */, GlyphCase{0xB1, "a", true} /* ▒ */,
        GlyphCase{0xE3, "{", true} /* π */, GlyphCase{0xF3, "y", true} /* ≤ */,
        // The nearest ASCII for the rest.
        GlyphCase{0xDB, "#", false} /* █ */, GlyphCase{0xDF, "#", false} /* ▀ */, GlyphCase{0x01, "o", false} /* ☺ */,
        GlyphCase{0x03, "*", false} /* ♥ */, GlyphCase{0x18, "^", false} /* ↑ */, GlyphCase{0xE0, "a", false} /* α */,
        GlyphCase{0x00, " ", false} /* the empty cell */));

TEST(TerminalCharset, NoGlyphOfAnEightBitSetIsMoreThanOneShownByte) {
  for (const char* set : {"ISO-8859-1", "ISO-8859-15", "KOI8-R", "ANSI_X3.4-1968", "no such set"}) {
    const TerminalCharset charset = TerminalCharset::eight_bit(set);
    for (int b = 0; b < 256; ++b) {
      const TerminalCharset::Glyph& g = charset.glyph(static_cast<std::uint8_t>(b));
      ASSERT_EQ(g.length, 1) << set << " " << b;
      auto byte = static_cast<unsigned char>(g.bytes[0]);
      // No control code, C0 or C1, and no DEL: only what a terminal shows.
      EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << set << " " << b << " -> " << int{byte};
      if (g.line_drawing) {
        EXPECT_TRUE(byte >= 0x5F && byte <= 0x7E) << set << " " << b;
      }
    }
  }
}

TEST(TerminalCharset, PlainAsciiSpellsLettersWithoutTheirAccents) {
  const TerminalCharset ascii = TerminalCharset::eight_bit("ANSI_X3.4-1968");
  EXPECT_EQ(ascii.glyph(0x82).bytes[0], 'e');  // é
  EXPECT_EQ(ascii.glyph(0x9C).bytes[0], '}');  // £, in the line drawing set
  EXPECT_FALSE(ascii.typed(0xE9).has_value());
}

TEST(TerminalCharset, EightBitCharactersTypedAreReadInTheSet) {
  const TerminalCharset latin1 = TerminalCharset::eight_bit("ISO-8859-1");
  EXPECT_EQ(latin1.typed(0xE9), U'é');
  EXPECT_EQ(latin1.typed(0xA0), U'\u00A0');
  EXPECT_FALSE(latin1.typed(0x9B).has_value()) << "a C1 control code is no character";
  EXPECT_EQ(TerminalCharset::eight_bit("ISO-8859-15").typed(0xA4), U'€');
  EXPECT_FALSE(TerminalCharset::utf8().typed(0xE9).has_value()) << "UTF-8 is decoded as UTF-8";
}

TEST(TerminalCharset, WhatTheTerminalShowedDecidesThenTheLocale) {
  struct Case {
    std::optional<bool> decodes_utf8;
    const char* locale;
    const char* chosen;
  };
  for (const Case& c :
       {Case{true, "ANSI_X3.4-1968", "UTF-8"}, Case{true, "ISO-8859-1", "UTF-8"},
        Case{false, "ANSI_X3.4-1968", "ISO-8859-1"}, Case{false, "UTF-8", "ISO-8859-1"},
        Case{false, "KOI8-R", "KOI8-R"}, Case{std::nullopt, "UTF-8", "UTF-8"},
        Case{std::nullopt, "ANSI_X3.4-1968", "UTF-8"}, Case{std::nullopt, "ISO-8859-15", "ISO-8859-15"}}) {
    TerminalCharset chosen = choose_charset(c.decodes_utf8, c.locale);
    EXPECT_EQ(chosen.name(), c.chosen) << c.locale << " " << c.decodes_utf8.value_or(2);
    EXPECT_EQ(chosen.is_utf8(), std::string(c.chosen) == "UTF-8");
    // UTF-8 the terminal never showed reads a stray byte as Latin-1.
    EXPECT_EQ(chosen.stray(0xE9).has_value(), chosen.is_utf8() && !c.decodes_utf8.has_value()) << c.locale;
  }
}

TEST(TerminalCharset, ALocaleThatIsNotInstalledHasTheSetItsNameGives) {
  const std::string supported = "de_DE.UTF-8 UTF-8\nde_DE ISO-8859-1\nde_DE@euro ISO-8859-15\nru_RU ISO-8859-5\n";
  struct Case {
    const char* name;
    const char* set;
  };
  for (const Case& c : {Case{"xx_YY.ISO-8859-1", "ISO-8859-1"}, Case{"de_DE.iso885915@euro", "iso885915"},
                        Case{"ru_RU.KOI8-R", "KOI8-R"}, Case{"ru_RU", "ISO-8859-5"}, Case{"de_DE@euro", "ISO-8859-15"},
                        Case{"de", ""}, Case{"xx_YY", ""}, Case{"C", ""}, Case{"", ""}}) {
    EXPECT_EQ(codeset_of_locale_name(c.name, supported), c.set) << c.name;
  }
}

// The locale's set as the environment names it, LC_ALL before LC_CTYPE
// before LANG, for a locale this machine has not installed.
TEST(TerminalCharset, TheEnvironmentsLocaleNotInstalledIsReadByItsName) {
  const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> kept;
  for (const char* v : variables) {
    const char* value = std::getenv(v);
    kept.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    ::unsetenv(v);
  }
  ::setenv("LANG", "xx_YY.ISO-8859-1", 1);
  EXPECT_EQ(locale_codeset(), "ISO-8859-1");
  EXPECT_EQ(choose_charset(std::nullopt, locale_codeset()).name(), "ISO-8859-1");
  ::setenv("LC_CTYPE", "xx_YY.KOI8-R", 1);
  EXPECT_EQ(locale_codeset(), "KOI8-R");
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(locale_codeset(), "ANSI_X3.4-1968");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i])
      ::setenv(variables[i], kept[i]->c_str(), 1);
    else
      ::unsetenv(variables[i]);
  }
}

void load(machine::VgaText& vga, const ScreenImage& image) {
  for (std::size_t i = 0; i < machine::VgaText::kCells; ++i)
    vga.cell(i) = machine::Cell{image.bytes[i * 2], image.bytes[i * 2 + 1]};
}

// True when `out` holds a well-formed UTF-8 sequence of more than one byte.
bool holds_utf8_sequence(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) < 0xC2) continue;
    std::size_t used = 0;
    char32_t c = text::utf8::decode(reinterpret_cast<const std::uint8_t*>(out.data()) + i, out.size() - i, used);
    if (used > 1 && c != text::utf8::kReplacement) return true;
  }
  return false;
}

TEST(TerminalCharset, TheRendererSendsTheScreensInTheSetWithLinesFromTheLineDrawingSet) {
  for (const ScreenImage* image : {&TITLE, &MENU}) {
    machine::VgaText vga;
    load(vga, *image);
    Renderer renderer(ColourDepth::truecolor);
    renderer.set_charset(TerminalCharset::eight_bit("ISO-8859-1"));
    std::string out;
    renderer.render(vga, true, out);
    EXPECT_FALSE(holds_utf8_sequence(out));
    // Into the line drawing set and back, and back for good at the frame's end.
    std::size_t in = out.find("\x1b(0"), back = out.rfind("\x1b(B");
    ASSERT_NE(in, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    EXPECT_LT(out.rfind("\x1b(0"), back);
  }
}

TEST(TerminalCharset, ARowOfLinesIsOneSwitchIntoTheSet) {
  machine::VgaText vga;
  const std::uint8_t row[] = {0xC9, 0xCD, 0xCD, 0xBB, ' ', 0x82, 'A', 0xB3};  // ╔══╗ éA│
  for (std::size_t i = 0; i < sizeof row; ++i) vga.at(static_cast<int>(i), 0) = machine::Cell{row[i], 0x07};
  Renderer renderer(ColourDepth::truecolor);
  renderer.set_charset(TerminalCharset::eight_bit("ISO-8859-1"));
  std::string out;
  renderer.render(vga, true, out);
  // The blank, é (in the set's upper half) and A are the same in both sets.
  EXPECT_NE(out.find("\x1b(0lqqk \xE9"
                     "Ax"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\x1b(0", out.find("\x1b(0") + 1), std::string::npos) << out;
}

TEST(TerminalCharset, UtfEightOnTrustReadsStrayBytesAsLatin1) {
  InputDecoder decoder;
  decoder.set_charset(TerminalCharset::utf8_on_trust());
  std::vector<machine::Key> keys;
  auto typed = [&](std::string_view bytes, std::uint64_t at_us) {
    decoder.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), at_us, keys);
    decoder.expire(at_us + 1'000'000, keys);  // each key alone, as typed
  };
  typed("\xe9", 0);               // é, a lead byte cut off for good
  typed("\xa3", 2'000'000);       // £, a continuation byte alone
  typed("\xbd", 4'000'000);       // ½
  typed("\x85", 6'000'000);       // a C1 control code: refused
  typed("\xe9t", 8'000'000);      // é then t
  typed("\xc3\xa9", 10'000'000);  // UTF-8 é still decodes
  typed("\xa4", 12'000'000);      // ¤, not in code page 437: refused
  const std::vector<machine::Key> want = {
      machine::Key{0x82, 0}, machine::Key{0x9C, 0},   machine::Key{0xAB, 0}, machine::Key::refused_character(),
      machine::Key{0x82, 0}, machine::Key{'t', 0x14}, machine::Key{0x82, 0}, machine::Key::refused_character()};
  EXPECT_EQ(keys, want);
}

TEST(TerminalCharset, TheDecoderReadsTypedEightBitCharactersInTheSet) {
  InputDecoder decoder;
  decoder.set_charset(TerminalCharset::eight_bit("ISO-8859-1"));
  std::vector<machine::Key> keys;
  const std::uint8_t typed[] = {0xE9, 'a', 0x9B, 0xA4};  // é, a, a C1 byte, ¤ (not in code page 437)
  decoder.feed(typed, sizeof typed, 0, keys);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].ascii, 0x82);
  EXPECT_EQ(keys[1].ascii, 'a');
  EXPECT_EQ(keys[2], machine::Key::refused_character());
  EXPECT_EQ(keys[3], machine::Key::refused_character());
}

}  // namespace
