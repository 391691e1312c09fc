#include "platform/terminal/sixel_graphics.h"

#include <array>

#include "platform/terminal/append_number.h"
#include "platform/terminal/sequences.h"

namespace platform::terminal {

namespace {

constexpr int kRegisters = 16;
constexpr int kBand = 6;  // a sixel's six pixels, top to bottom

// A run of one sixel character, as RLE where that is shorter.
void append_run(char c, int n, std::string& out) {
  if (n >= 4) {
    out += '!';
    append_number(out, n);
    out += c;
  } else {
    out.append(static_cast<std::size_t>(n), c);
  }
}

// The rectangle `r` of the picture as one sixel image.
void append_image(const ScaledPicture& p, PixelRect r, std::string& out) {
  // The registers: the DAC registers shown, in order of first use. A text
  // screen shows 16 at most; should more ever come, the rest share the last.
  std::array<int, 256> reg;
  reg.fill(-1);
  std::array<std::uint8_t, kRegisters> dac{};
  int used = 0;
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) {
      std::uint8_t d = p.index(x, y);
      if (reg[d] >= 0) continue;
      if (used < kRegisters) {
        dac[static_cast<std::size_t>(used)] = d;
        reg[d] = used++;
      } else {
        reg[d] = kRegisters - 1;
      }
    }
  // Aspect 1:1 (P1 9), pixels not given left as they are (P2 1).
  out += seq::kSixelImage;
  append_number(out, r.width);
  out += ';';
  append_number(out, r.height);
  for (int i = 0; i < used; ++i) {
    const machine::Rgb& c = (*p.colours)[dac[static_cast<std::size_t>(i)]];
    out += '#';
    append_number(out, i);
    out += ";2;";
    append_number(out, sixel_percent(c.r));
    out += ';';
    append_number(out, sixel_percent(c.g));
    out += ';';
    append_number(out, sixel_percent(c.b));
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(r.width));
  std::vector<int> row_reg(static_cast<std::size_t>(r.width) * kBand);
  for (int band = r.y; band < r.bottom(); band += kBand) {
    int lines = std::min(kBand, r.bottom() - band);
    std::array<bool, kRegisters> in_band{};
    for (int dy = 0; dy < lines; ++dy)
      for (int x = 0; x < r.width; ++x) {
        int g = reg[p.index(r.x + x, band + dy)];
        row_reg[static_cast<std::size_t>(dy * r.width + x)] = g;
        in_band[static_cast<std::size_t>(g)] = true;
      }
    bool first = true;
    for (int g = 0; g < used; ++g) {
      if (!in_band[static_cast<std::size_t>(g)]) continue;
      if (!first) out += '$';  // back to the band's start for the next colour
      first = false;
      out += '#';
      append_number(out, g);
      // The colour's run of sixels, its trailing blanks left out.
      int end = 0;
      for (int x = 0; x < r.width; ++x) {
        std::uint8_t b = 0;
        for (int dy = 0; dy < lines; ++dy)
          if (row_reg[static_cast<std::size_t>(dy * r.width + x)] == g) b = static_cast<std::uint8_t>(b | 1 << dy);
        bits[static_cast<std::size_t>(x)] = b;
        if (b != 0) end = x + 1;
      }
      for (int x = 0; x < end;) {
        int n = 1;
        while (x + n < end && bits[static_cast<std::size_t>(x + n)] == bits[static_cast<std::size_t>(x)]) ++n;
        append_run(static_cast<char>(0x3F + bits[static_cast<std::size_t>(x)]), n, out);
        x += n;
      }
    }
    if (band + kBand < r.bottom()) out += '-';
  }
  out += seq::kSt;
}

void move_to_cell(int col, int row, std::string& out) { seq::append_cursor_position(out, row + 1, col + 1); }

}  // namespace

PixelRect SixelGraphics::align(PixelRect r) const {
  int x = r.x / cell_.width * cell_.width, y = r.y / cell_.height * cell_.height;
  return PixelRect{x, y, r.right() - x, r.bottom() - y};
}

void SixelGraphics::show_whole(const ScaledPicture& p, std::string& out) {
  out += seq::kCursorHome;
  append_image(p, PixelRect{0, 0, p.width(), p.height()}, out);
}

void SixelGraphics::replace(const ScaledPicture& p, PixelRect r, std::string& out) {
  move_to_cell(r.x / cell_.width, r.y / cell_.height, out);
  append_image(p, r, out);
}

void SixelGraphics::remove(std::string& out) { out += seq::kClearScreen; }

}  // namespace platform::terminal
