// The renderer: the bytes it sends for given changes of the VGA state.
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "platform/picture/picture.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

using namespace platform;
using namespace platform::terminal;

namespace {

void put(machine::VgaText& vga, int col, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text) vga.at(col++, row) = machine::Cell{static_cast<std::uint8_t>(c), attr};
}

std::string frame(Renderer& r, const machine::VgaText& vga, bool blink_on = true) {
  std::string out;
  r.render(vga, blink_on, out);
  return out;
}

// Splits renderer output into its own sequences and the text between them.
struct Tokens {
  std::vector<std::string> sequences;
  std::string text;
};
Tokens tokenize(const std::string& out) {
  Tokens t;
  std::size_t i = 0;
  while (i < out.size()) {
    if (out[i] == '\x1b') {
      std::size_t j = i + 2;
      EXPECT_EQ(out[i + 1], '[') << "only CSI sequences are sent";
      while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7E)) ++j;
      t.sequences.push_back(out.substr(i, j + 1 - i));
      i = j + 1;
    } else if (out[i] == '\r' || out[i] == '\n') {
      ++i;
    } else {
      t.text += out[i++];
    }
  }
  return t;
}

// A renderer that has shown `vga` once.
struct Shown {
  explicit Shown(ColourDepth depth = ColourDepth::truecolor) : r(depth) {
    vga.cursor_shape = machine::kCursorHidden;
    frame(r, vga);
  }
  Renderer r;
  machine::VgaText vga;
};

TEST(Renderer, TheFirstFramePaintsEveryRow) {
  Renderer r(ColourDepth::truecolor);
  machine::VgaText vga;  // after a mode set: 0720h everywhere, underline cursor at the top left
  // Blanks to the end of a row are one erase in the pen's background.
  std::string want = "\x1b[H\x1b[48;2;0;0;0m\x1b[K";
  for (int row = 1; row < 25; ++row) want += "\n\x1b[K";
  want += "\x1b[3 q\x1b[H\x1b[?25h";
  EXPECT_EQ(frame(r, vga), want);
  EXPECT_EQ(frame(r, vga), "") << "nothing changed, nothing sent";
}

TEST(Renderer, RowsJoinByCrLfAndEndInAnEraseOnlyWhenTheyEndInBlanks) {
  Renderer r(ColourDepth::truecolor);
  machine::VgaText vga;
  vga.cursor_shape = machine::kCursorHidden;
  for (int col = 0; col < 80; ++col) vga.at(col, 0).ch = 'x';
  for (int col = 0; col < 77; ++col) vga.at(col, 1).ch = 'y';  // three blanks: sent as they are
  for (int col = 0; col < 76; ++col) vga.at(col, 2).ch = 'z';  // four: an erase
  std::string want = "\x1b[H\x1b[38;2;170;170;170;48;2;0;0;0m" + std::string(80, 'x') + "\r\n" + std::string(77, 'y') +
                     "   \r\n" + std::string(76, 'z') + "\x1b[K\r\n\x1b[K";
  for (int row = 4; row < 25; ++row) want += "\n\x1b[K";
  std::string got = frame(r, vga);
  EXPECT_EQ(got.substr(0, want.size()), want);
}

TEST(Renderer, AClockSecondCostsACursorMoveAndOneDigit) {
  Shown s;
  put(s.vga, 72, 0, "12:34:56", 0x0F);
  frame(s.r, s.vga);
  put(s.vga, 79, 0, "7", 0x0F);
  std::string out = frame(s.r, s.vga);
  EXPECT_EQ(out, "\r\x1b[79C7");  // the cursor was left after the clock's last digit
  EXPECT_LT(out.size(), 16u);
}

TEST(Renderer, ColoursChangeOnlyWhereTheyChange) {
  Shown s;
  put(s.vga, 0, 3, "ab", 0x1E);  // yellow on blue
  put(s.vga, 2, 3, "cd", 0x1E);
  put(s.vga, 4, 3, "  ", 0x1C);  // blanks: only the background counts
  put(s.vga, 6, 3, "e", 0x4F);
  EXPECT_EQ(frame(s.r, s.vga), "\x1b[4H\x1b[38;2;255;255;85;48;2;0;0;170mabcd  \x1b[38;2;255;255;255;48;2;170;0;0me");
}

TEST(Renderer, ARunBrokenByUnchangedCellsMovesTheShortestWay) {
  Shown s;
  put(s.vga, 10, 5, "x", 0x07);
  put(s.vga, 14, 5, "y", 0x07);  // same row: a column move
  put(s.vga, 3, 6, "z", 0x07);   // next row: CR LF and a column move
  EXPECT_EQ(frame(s.r, s.vga), "\x1b[6;11H\x1b[38;2;170;170;170mx\x1b[3Cy\x1b[7;4Hz");
}

TEST(Renderer, ADacWriteRepaintsExactlyTheCellsOfThatColour) {
  Shown s;
  put(s.vga, 0, 0, "AB", 0x07);  // colour 7 as foreground
  put(s.vga, 0, 1, "CD", 0x02);
  put(s.vga, 0, 2, "EF", 0x70);  // colour 7 as background
  frame(s.r, s.vga);
  s.vga.dac[7] = machine::Rgb6{63, 0, 0};
  std::string out = frame(s.r, s.vga);
  // Every other cell on the screen is blank in colour 7 on black: no change.
  EXPECT_EQ(tokenize(out).text, "ABEF");
  EXPECT_NE(out.find("38;2;255;0;0"), std::string::npos);
  EXPECT_NE(out.find("48;2;255;0;0"), std::string::npos);
}

TEST(Renderer, ABurstOfDacWritesIsOneFrame) {
  Shown s;
  put(s.vga, 0, 0, "pulse", 0x07);
  frame(s.r, s.vga);
  for (int i = 0; i < 63; ++i) s.vga.dac[7] = machine::Rgb6{0, 0, static_cast<std::uint8_t>(i)};
  std::string out = frame(s.r, s.vga);
  EXPECT_EQ(out, "\r\x1b[38;2;0;0;251mpulse");  // the last value only: 62 -> FBh
}

TEST(Renderer, ThePaletteRegisterStandsBetweenColourAndDac) {
  Shown s;
  put(s.vga, 0, 0, "brown", 0x06);
  frame(s.r, s.vga);
  s.vga.dac[6] = machine::Rgb6{63, 63, 63};  // not colour 6's register (that is DAC 20)
  EXPECT_EQ(frame(s.r, s.vga), "");
  s.vga.dac[20] = machine::Rgb6{63, 63, 63};
  EXPECT_EQ(frame(s.r, s.vga), "\r\x1b[38;2;255;255;255mbrown");
}

TEST(Renderer, BlinkingCellsShowTheirCharacterInOnePhaseOnly) {
  Shown s;
  put(s.vga, 0, 0, "B", 0x87 | 0x10);  // blinking light grey on blue
  std::string on = frame(s.r, s.vga, true);
  EXPECT_TRUE(s.r.has_blinking_cells());
  EXPECT_EQ(on, "\x1b[H\x1b[38;2;170;170;170;48;2;0;0;170mB");
  EXPECT_EQ(frame(s.r, s.vga, false), "\r ");
  EXPECT_EQ(frame(s.r, s.vga, true), "\rB");
  // With blink off, bit 7 brightens the background instead: colour 9.
  s.vga.blink_enabled = false;
  EXPECT_EQ(frame(s.r, s.vga, false), "\r\x1b[48;2;85;85;255mB");
  EXPECT_FALSE(s.r.has_blinking_cells());
}

TEST(Renderer, TheCursorIsShownHiddenAndShapedAtTheVgaCursor) {
  Shown s;  // hidden
  s.vga.cursor_shape = machine::kCursorUnderline;
  s.vga.move_cursor(33, 24);
  EXPECT_EQ(frame(s.r, s.vga), "\x1b[3 q\x1b[33C\x1b[?25h");
  s.vga.cursor_shape = machine::kCursorBlock;
  EXPECT_EQ(frame(s.r, s.vga), "\x1b[1 q");
  s.vga.cursor_shape = machine::kCursorHidden;
  EXPECT_EQ(frame(s.r, s.vga), "\x1b[?25l");
}

TEST(Renderer, AScreenMovedUpOneRowCostsAScrollAndOneRow) {
  Shown s;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col)
      s.vga.at(col, row) = machine::Cell{static_cast<std::uint8_t>('A' + (row * 7 + col) % 26), 0x07};
  }
  frame(s.r, s.vga);
  s.vga.scroll_up(0, 0, 79, 24, 1, 0x07);
  put(s.vga, 0, 24, "new line", 0x07);
  std::string out = frame(s.r, s.vga);
  // The pen is reset first: the rows that come in are blank in its colours
  // across the whole terminal.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[1;25r\x1b[S\x1b[r", 0), 0u) << out;
  EXPECT_NE(out.find("new line"), std::string::npos);
  EXPECT_LT(out.size(), 14u + 8u + 80u + 30u);
}

// Blanks that end a row: an erase to the end of the line only where that end
// is column 80; in a wider terminal ECH, which stops at column 80, so that
// nothing is painted beside the screen. Every kind of frame that erases: the
// first, a row cleared part of the way, blue rows scrolled in.
class EraseToColumn80 : public ::testing::TestWithParam<int> {};

TEST_P(EraseToColumn80, InEveryFrameWhateverTheTerminalsWidth) {
  int columns = GetParam();
  Renderer r(ColourDepth::truecolor);
  r.set_terminal_columns(columns);
  machine::VgaText vga;
  vga.cursor_shape = machine::kCursorHidden;
  vga.fill(0, 0, 79, 24, 0x1F);  // blue
  for (int row = 0; row < 25; ++row) put(vga, 0, row, "row " + std::to_string(row), 0x1F);
  std::string out = frame(r, vga);
  vga.fill(40, 3, 79, 3, 0x4F);  // the right half of a row, red
  out += frame(r, vga);
  vga.scroll_up(0, 0, 79, 24, 3, 0x1F);
  out += frame(r, vga);

  static const std::regex erase_line("\x1b\\[[0-9;]*K"), erase_chars("\x1b\\[([0-9]+)X");
  if (columns == 80) {
    EXPECT_TRUE(std::regex_search(out, erase_line)) << "the shorter erase where it is the same";
    EXPECT_FALSE(std::regex_search(out, erase_chars));
  } else {
    EXPECT_FALSE(std::regex_search(out, erase_line)) << "no erase to the terminal's right edge";
    int erases = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), erase_chars), end; it != end; ++it, ++erases)
      EXPECT_LE(std::stoi((*it)[1]), 80);
    EXPECT_GE(erases, 25 + 1 + 3) << "each row's blanks, the red half, the rows scrolled in";
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, EraseToColumn80, ::testing::Values(80, 81, 120, 300),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Columns";
                         });

TEST(Renderer, ClearingTheScreenIsNotMistakenForAScroll) {
  Shown s;
  put(s.vga, 0, 0, "top", 0x07);
  put(s.vga, 0, 1, "next", 0x07);
  frame(s.r, s.vga);
  s.vga.fill(0, 0, 79, 24, 0x07);
  EXPECT_EQ(frame(s.r, s.vga).find("\x1b[1;25r"), std::string::npos);
}

TEST(Renderer, InvalidateRepaintsEverythingAsTheFirstFrameDid) {
  machine::VgaText vga;
  put(vga, 5, 5, "some text", 0x1E);
  Renderer fresh(ColourDepth::truecolor);
  std::string first = frame(fresh, vga);
  Renderer used(ColourDepth::truecolor);
  frame(used, machine::VgaText{});
  frame(used, vga);
  used.invalidate();
  EXPECT_EQ(frame(used, vga), first);
}

TEST(Renderer, EveryCellGoesOutAsAGlyphNeverAsAControlByte) {
  for (ColourDepth depth : {ColourDepth::truecolor, ColourDepth::palette256, ColourDepth::palette16}) {
    Renderer r(depth);
    machine::VgaText vga;
    std::string want;
    for (int i = 0; i < machine::kColumns * machine::kRows; ++i) {
      auto ch = static_cast<std::uint8_t>(i % 256);
      vga.cell(static_cast<std::size_t>(i)) = machine::Cell{ch, static_cast<std::uint8_t>(i % 128)};
      const auto& g = text::cp437::utf8_glyphs()[ch];
      want.append(g.bytes, g.length);
    }
    Tokens t = tokenize(frame(r, vga));
    EXPECT_EQ(t.text, want);
    const std::regex allowed(R"(\x1b\[([0-9;]*[HCDmSr]|\?25[hl]|[13] q))");
    for (const std::string& seq : t.sequences) EXPECT_TRUE(std::regex_match(seq, allowed)) << seq.substr(1);
    // And the text is UTF-8 without a C0 control or DEL in it.
    const auto* p = reinterpret_cast<const std::uint8_t*>(t.text.data());
    for (std::size_t pos = 0; pos < t.text.size();) {
      std::size_t used = 0;
      char32_t cp = text::utf8::decode(p + pos, t.text.size() - pos, used);
      ASSERT_GT(used, 0u);
      EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && (cp < 0x80 || cp >= 0xA0)) << std::hex << static_cast<std::uint32_t>(cp);
      pos += used;
    }
  }
}

TEST(Renderer, EachColourDepthHasItsOwnSgr) {
  struct {
    ColourDepth depth;
    const char* want;
  } cases[] = {
      {ColourDepth::truecolor, "\x1b[H\x1b[38;2;85;255;255;48;2;0;0;170mA"},
      {ColourDepth::palette256, "\x1b[H\x1b[38;5;87;48;5;19mA"},
      {ColourDepth::palette16, "\x1b[H\x1b[96;44mA"},
  };
  for (const auto& c : cases) {
    Shown s(c.depth);
    put(s.vga, 0, 0, "A", 0x1B);  // light cyan on blue
    EXPECT_EQ(frame(s.r, s.vga), c.want);
  }
}

TEST(ColourDepth, FromTheEnvironment) {
  struct {
    const char* term;
    const char* colorterm;
    ColourDepth want;
  } cases[] = {
      {"xterm-256color", "truecolor", ColourDepth::truecolor},
      {"tmux-256color", "24bit", ColourDepth::truecolor},
      {"xterm-kitty", nullptr, ColourDepth::truecolor},
      {"alacritty", nullptr, ColourDepth::truecolor},
      {"xterm-direct", nullptr, ColourDepth::truecolor},
      {"xterm-256color", nullptr, ColourDepth::palette256},
      {"screen", nullptr, ColourDepth::palette256},
      {"linux", nullptr, ColourDepth::palette16},
      {"vt100", nullptr, ColourDepth::palette16},
      {nullptr, nullptr, ColourDepth::palette16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detect_colour_depth(c.term, c.colorterm), c.want) << (c.term ? c.term : "(none)");
  }
}

TEST(ColourDepth, TheSixteenVgaColoursLandOnTheirAnsiNamesAndNearestPaletteEntries) {
  // VGA colour order: black blue green cyan red magenta brown grey, then bright.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const int xterm256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  machine::VgaText vga;
  for (int c = 0; c < 16; ++c) {
    machine::Rgb rgb = to_rgb(vga.shown(c));
    EXPECT_EQ(colour_code(rgb, ColourDepth::palette16), static_cast<ColourCode>(ansi[c])) << c;
    EXPECT_EQ(colour_code(rgb, ColourDepth::palette256), static_cast<ColourCode>(xterm256[c])) << c;
  }
}

// The terminal in 24-bit colour and the picture (the window, the web page,
// the snaps) show every DAC register alike: each register in turn is the one
// behind colour 7 and, the next one, behind the background colour 0, with
// values that give every component all 64 levels over the 256 registers.
TEST(ColourDepth, TheTerminalShowsEveryDacRegisterAsThePictureDoes) {
  machine::VgaText vga;
  for (int i = 0; i < 256; ++i)
    vga.dac[static_cast<std::size_t>(i)] =
        machine::Rgb6{static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 5 + 7) & 63),
                      static_cast<std::uint8_t>((63 - i) & 63)};
  const std::array<machine::Rgb, 256> picture_palette = picture::dac_colours(vga);
  auto sgr = [](const char* lead, machine::Rgb c) {
    return std::string(lead) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
  };
  for (int i = 0; i < 256; ++i) {
    vga.palette[7] = static_cast<std::uint8_t>(i);
    vga.palette[0] = static_cast<std::uint8_t>((i + 1) & 0xFF);
    vga.at(0, 0) = machine::Cell{'x', 0x07};
    Renderer r(ColourDepth::truecolor);
    std::string out = frame(r, vga);
    const machine::Rgb fg = picture_palette[static_cast<std::size_t>(i)];
    const machine::Rgb bg = picture_palette[static_cast<std::size_t>((i + 1) & 0xFF)];
    EXPECT_NE(out.find(sgr("38", fg) + ";" + sgr("48", bg) + "m"), std::string::npos) << "register " << i;
  }
}

}  // namespace
