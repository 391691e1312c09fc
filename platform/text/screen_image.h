// A whole text screen as the programs keep it: 25 rows of 80 cells, each a
// code page 437 character followed by its attribute byte, 4000 bytes in all.
//
// Images are written in a readable source form and turned into bytes at
// compile time: a grid of 25 rows of 80 glyphs (UTF-8, as they look on the
// screen) and a grid of 25 rows of 80 colour symbols, each symbol named in a
// legend that gives its attribute. Every row of both grids ends with a '|'
// right after its 80th cell, so that the width can be checked by eye and no
// editor can strip trailing blanks. A malformed image does not compile.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

struct ScreenImage {
  unsigned char bytes[4000];
  // puttext takes the image as its source buffer, as it took a C array.
  operator const void*() const { return bytes; }
};

namespace platform::text {

// One entry of an image's colour legend: a symbol of the colour grid and the
// attribute byte it stands for.
struct ColourKey {
  char symbol;
  unsigned char attribute;
};

namespace screen_source {

// Decodes one UTF-8 code point at `pos`, advancing it; invalid input fails
// compilation.
consteval char32_t next_code_point(std::string_view s, std::size_t& pos) {
  if (pos >= s.size()) throw "screen image: unexpected end of text";
  std::size_t used = 0;
  char32_t cp = utf8::decode(s.data() + pos, s.size() - pos, used);
  if (used == 0) throw "screen image: truncated UTF-8";
  if (cp == utf8::kReplacement) throw "screen image: invalid UTF-8";
  pos += used;
  return cp;
}

// Skips one leading newline, so that a raw string may start on its own line.
consteval std::size_t start_of(std::string_view s) { return !s.empty() && s[0] == '\n' ? 1 : 0; }

}  // namespace screen_source

consteval ScreenImage make_screen(std::initializer_list<ColourKey> legend, std::string_view glyphs,
                                  std::string_view colours) {
  ScreenImage image{};
  std::size_t gp = screen_source::start_of(glyphs);
  std::size_t cp = screen_source::start_of(colours);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      int ch = cp437::from_unicode(screen_source::next_code_point(glyphs, gp));
      if (ch < 0) throw "screen image: a glyph that code page 437 does not have";
      if (cp >= colours.size()) throw "screen image: colour grid too short";
      char symbol = colours[cp++];
      bool known = false;
      unsigned char attribute = 0;
      for (const ColourKey& key : legend) {
        if (key.symbol == symbol) {
          known = true;
          attribute = key.attribute;
        }
      }
      if (!known) throw "screen image: a colour symbol missing from the legend";
      std::size_t at = static_cast<std::size_t>(row * 80 + col) * 2;
      image.bytes[at] = static_cast<unsigned char>(ch);
      image.bytes[at + 1] = attribute;
    }
    if (gp >= glyphs.size() || glyphs[gp] != '|') throw "screen image: glyph row is not 80 cells";
    if (cp >= colours.size() || colours[cp] != '|') throw "screen image: colour row is not 80 cells";
    ++gp;
    ++cp;
    if (gp < glyphs.size() && glyphs[gp] == '\n') ++gp;
    if (cp < colours.size() && colours[cp] == '\n') ++cp;
  }
  if (gp != glyphs.size()) throw "screen image: more than 25 glyph rows";
  if (cp != colours.size()) throw "screen image: more than 25 colour rows";
  return image;
}

}  // namespace platform::text
