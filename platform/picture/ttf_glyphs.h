// The glyphs of a fonts-pc TrueType font, rasterized with FreeType in
// monochrome at the font's native 16 pixels: a build-time helper of the font
// table (make_font_table) and of its tests, never linked into a program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::picture {

inline constexpr int kTtfCellHeight = 16;

// One glyph as 16 rows of up to 16 dots, bit 15 the leftmost.
using TtfRows = std::array<std::uint16_t, kTtfCellHeight>;

class TtfGlyphs {
 public:
  // Opens the font, whose cells are `cell_width` dots wide and 16 high with
  // the baseline 12 rows down; error() says why when it cannot.
  TtfGlyphs(const std::string& path, int cell_width);
  ~TtfGlyphs();
  TtfGlyphs(const TtfGlyphs&) = delete;
  TtfGlyphs& operator=(const TtfGlyphs&) = delete;

  const std::string& error() const { return error_; }
  int cell_width() const { return cell_width_; }

  // The glyph at Unicode code point `cp`, placed in its cell; nothing, with
  // error() set, when the font has none or a dot falls outside the cell.
  std::optional<TtfRows> glyph(char32_t cp);

 private:
  struct Handles;
  Handles* handles_ = nullptr;
  int cell_width_;
  bool open_ = false;
  std::string error_;
};

}  // namespace platform::picture
