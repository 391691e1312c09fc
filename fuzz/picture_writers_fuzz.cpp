// The picture's two writers, kitty's graphics protocol and sixel, on any
// rectangle of any picture at any scale: what they write is whole control
// strings and nothing between them but a sixel image's cursor move; the
// strings decode back to the rectangle's pixels (kitty's exactly, sixel's
// as the terminal takes its per cent), read by the tests' own decoders
// (tests/support/graphics_decoders.h); and the writing cut off at any byte,
// then closed by what the terminal's tracker says closes it, is whole
// strings again, with nothing left open.
//
// The input: a byte of flags (bit 0: sixel; bits 1-3: the scale less one),
// 2 and 2 bytes of the rectangle's corner, 1 and 1 of its size (up to
// 256x32), 2 of the
// cut, 2 of the sixel cell, 16 DAC registers and their colours (4 bytes
// each), then the pixels (each byte one of the 16), repeated as needed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/property_check.h"
#include "platform/picture/picture.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/picture_painter.h"
#include "platform/terminal/sixel_graphics.h"
#include "platform/terminal/string_tracker.h"
#include "tests/support/graphics_decoders.h"

using namespace platform;
using namespace platform::terminal;

namespace {

int number(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

// Kitty: one frame edit of the rectangle, nothing but its chunks, its
// pixels the rectangle's exactly.
void check_kitty(const std::string& out, const ScaledPicture& p, PixelRect r) {
  testing_support::KittyCommands got = testing_support::kitty_commands(out);
  check(got.error.empty() && got.outside == 0 && got.commands.size() == 1);
  const testing_support::KittyCommand& c = got.commands[0];
  check(c.key("a") == "f" && c.key("r") == "1" && c.key("X") == "1" && c.number("i") == kKittyImageId);
  check(c.number("x") == r.x && c.number("y") == r.y);
  check(!c.png || (c.keys.count("s") == 0 && c.keys.count("v") == 0));
  check(c.pixels == testing_support::rgb_of(p, r));
}

// Sixel: the cursor put at the rectangle's cell, then one image of it, each
// pixel's colour as the terminal takes its per cent.
void check_sixel(const std::string& out, const ScaledPicture& p, PixelRect r, PixelSize cell) {
  testing_support::SixelScreen screen(cell, r);
  screen.take(out);
  check(screen.error().empty() && screen.images().size() == 1 && screen.images()[0] == r);
  check(screen.undrawn() == 0 && screen.outside() == 0);
  std::string move = "\x1b[" + std::to_string(r.y / cell.height + 1) + ";" + std::to_string(r.x / cell.width + 1) + "H";
  check(out.compare(0, move.size(), move) == 0 && out.find('\x1b', move.size() + 1) == out.size() - 2);
  testing_support::RgbImage want = testing_support::rgb_of(p, r);
  for (std::uint8_t& v : want.rgb) v = static_cast<std::uint8_t>(from_sixel_percent(sixel_percent(v)));
  check(screen.canvas() == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHead = 13 + 16 * 4;
  if (size <= kHead) return 0;
  bool sixel = (data[0] & 1) != 0;
  int scale = (data[0] >> 1 & 7) + 1;
  int width = picture::kWidth * scale, height = picture::kHeight * scale;
  PixelRect r;
  r.x = number(data + 1) % width;
  r.y = number(data + 3) % height;
  r.width = std::min(data[5] + 1, width - r.x);
  r.height = std::min(data[6] % 32 + 1, height - r.y);  // wide enough for several chunks, small enough to be quick
  std::size_t cut = static_cast<std::size_t>(number(data + 7));
  PixelSize cell{data[9] % 32 + 1, data[10] % 64 + 1};
  // data[11], data[12]: spare.
  std::array<std::uint8_t, 16> dac{};
  static std::array<machine::Rgb, 256> colours;
  colours.fill(machine::Rgb{});
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint8_t* c = data + 13 + i * 4;
    dac[i] = c[0];
    colours[c[0]] = machine::Rgb{c[1], c[2], c[3]};
  }
  SixelGraphics sixel_writer(cell);
  if (sixel) r = sixel_writer.align(r);

  // The pixels the rectangle shows, each one of the 16 registers.
  static std::vector<std::uint8_t> pixels(static_cast<std::size_t>(picture::kWidth) * picture::kHeight);
  const std::uint8_t* pattern = data + kHead;
  std::size_t pattern_size = size - kHead, n = 0;
  for (int y = r.y / scale; y <= (r.bottom() - 1) / scale; ++y)
    for (int x = r.x / scale; x <= (r.right() - 1) / scale; ++x)
      pixels[static_cast<std::size_t>(y) * picture::kWidth + static_cast<std::size_t>(x)] =
          dac[pattern[n++ % pattern_size] % 16];
  ScaledPicture p{pixels.data(), &colours, scale};

  std::string out;
  KittyGraphics kitty;
  if (sixel) {
    sixel_writer.replace(p, r, out);
    check_sixel(out, p, r, cell);
  } else {
    kitty.replace(p, r, out);
    check_kitty(out, p, r);
  }
  StringTracker whole;
  whole.took(out);
  check(whole.at_rest());

  // Cut off anywhere, then closed.
  std::string_view taken = std::string_view(out).substr(0, std::min(cut % (out.size() + 1), out.size()));
  StringTracker cut_off;
  cut_off.took(taken);
  std::string closed(taken);
  closed += cut_off.closer();
  cut_off.took(cut_off.closer());
  check(cut_off.at_rest());
  check(testing_support::string_left_open(closed) == std::string_view::npos);
  return 0;
}
