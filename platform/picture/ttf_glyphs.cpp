/*
 * Loads a TrueType font with FreeType and turns single characters into 16-row dot cells. The
 * constructor accepts only a font whose metrics at 16 pixels match the expected cell, and `open_`
 * is set once every check has passed. Until then glyph() returns nothing and error() keeps the
 * reason.
 */
#include "platform/picture/ttf_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace platform::picture {

namespace {

constexpr int kAscent = 12;  // the baseline below the cell's top, in pixels

std::string hex(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

}  // namespace

struct TtfGlyphs::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

TtfGlyphs::TtfGlyphs(const std::string& path, int cell_width) : cell_width_(cell_width) {
  // A row is a 16-bit word, so a wider cell would not fit.
  if (cell_width < 1 || cell_width > 16) {
    error_ = "a cell is 1 to 16 dots wide";
    return;
  }
  handles_ = new Handles;
  if (FT_Init_FreeType(&handles_->library)) {
    error_ = "FreeType does not start";
    return;
  }
  if (FT_New_Face(handles_->library, path.c_str(), 0, &handles_->face)) {
    error_ = "cannot read the font " + path;
    return;
  }
  FT_Face face = handles_->face;
  if (FT_Set_Pixel_Sizes(face, 0, kTtfCellHeight)) {
    error_ = path + " has no 16-pixel size";
    return;
  }
  // FreeType gives these metrics in 64ths of a pixel: an ascender of 768 is 12 pixels.
  if ((face->size->metrics.ascender >> 6) != kAscent || (face->size->metrics.height >> 6) != kTtfCellHeight ||
      (face->size->metrics.max_advance >> 6) != cell_width) {
    error_ = path + " is not a " + std::to_string(cell_width) + "x16 cell with a baseline 12 pixels down";
    return;
  }
  open_ = true;
}

// Also releases what a constructor that stopped early had opened. The face goes first, because
// closing the library destroys its faces.
TtfGlyphs::~TtfGlyphs() {
  if (!handles_) return;
  if (handles_->face) FT_Done_Face(handles_->face);
  if (handles_->library) FT_Done_FreeType(handles_->library);
  delete handles_;
}

// A success does not clear an earlier error_, so callers must judge by the returned value.
std::optional<TtfRows> TtfGlyphs::glyph(char32_t cp) {
  if (!open_) return std::nullopt;
  FT_Face face = handles_->face;
  FT_UInt index = FT_Get_Char_Index(face, cp);
  // Index 0 is FreeType's answer for a character the font does not map.
  if (index == 0) {
    error_ = "the font has no glyph for " + hex(cp);
    return std::nullopt;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) ||
      face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    error_ = "cannot render " + hex(cp) + " in monochrome";
    return std::nullopt;
  }
  // FreeType's 1-bit bitmap, copied into the cell on the baseline.
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  TtfRows rows{};
  for (unsigned y = 0; y < bm.rows; ++y) {
    const unsigned char* line = bm.buffer + static_cast<long>(y) * bm.pitch;
    for (unsigned x = 0; x < bm.width; ++x) {
      // Bit 7 is the leftmost dot of each byte: x = 10 tests 0x20 in byte 1.
      if (!(line[x / 8] & (0x80 >> (x % 8)))) continue;
      // bitmap_top counts up from the baseline: with a top of 10, the bitmap's first line lands in
      // cell row 2.
      int row = kAscent - slot->bitmap_top + static_cast<int>(y);
      int col = slot->bitmap_left + static_cast<int>(x);
      // Reached for set dots only, so blank bitmap margins may cross the edge.
      if (row < 0 || row >= kTtfCellHeight || col < 0 || col >= cell_width_) {
        error_ = hex(cp) + " leaves its cell";
        return std::nullopt;
      }
      rows[static_cast<std::size_t>(row)] |= static_cast<std::uint16_t>(0x8000 >> col);
    }
  }
  return rows;
}

}  // namespace platform::picture
