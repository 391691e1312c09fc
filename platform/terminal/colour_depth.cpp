/*
 * Works out from two environment strings how many colours the terminal takes, then turns RGB
 * colours into that form. The depth that detect_colour_depth picks has to be given to both
 * colour_code and append_sgr_colour, because a code is packed RGB at one depth and a palette index
 * at the others. Reduction to a palette is a nearest-match search over the tables here. No state
 * is kept between calls.
 */
#include "platform/terminal/colour_depth.h"

#include <array>
#include <string_view>

#include "platform/terminal/append_number.h"

namespace platform::terminal {

namespace {

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Squared distance is enough for ranking, so no root is taken; the largest value, 3 * 255 * 255 =
// 195075, fits an int.
int distance2(machine::Rgb a, machine::Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// The ANSI colour order (red before blue) with the VGA's values, so that a
// VGA colour lands on the ANSI colour a DOS user would call by its name.
constexpr std::array<machine::Rgb, 16> kAnsi16 = {{
    {0x00, 0x00, 0x00},
    {0xAA, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA},
    {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0xFF, 0x55, 0x55},
    {0x55, 0xFF, 0x55},
    {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

}  // namespace

ColourDepth detect_colour_depth(const char* term_c, const char* colorterm_c) {
  std::string_view term = term_c != nullptr ? term_c : "";
  std::string_view colorterm = colorterm_c != nullptr ? colorterm_c : "";
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::truecolor;
  // These match anywhere in the name, so "xterm-kitty" counts.
  for (std::string_view known : {"-direct", "kitty", "alacritty", "foot", "wezterm", "contour"}) {
    if (contains(term, known)) return ColourDepth::truecolor;
  }
  // Tested before the console prefixes, so that a name such as "linux-256color" gets 256 colours
  // rather than 16.
  if (contains(term, "256")) return ColourDepth::palette256;
  for (std::string_view console : {"linux", "vt", "ansi", "cons25", "pcansi"}) {
    // rfind from position 0 is a prefix test, which is why "pcansi" needs its own entry beside
    // "ansi".
    if (term.rfind(console, 0) == 0) return ColourDepth::palette16;
  }
  return term.empty() ? ColourDepth::palette16 : ColourDepth::palette256;
}

// The index must be 0 to 255; it is not checked. Index 100 is cube offset 84, so levels 2, 2, 0:
// RGB 135, 135, 0.
machine::Rgb xterm256_rgb(int index) {
  if (index < 16) return kAnsi16[static_cast<std::size_t>(index)];
  if (index < 232) {
    int i = index - 16;
    return machine::Rgb{kCubeLevels[static_cast<std::size_t>(i / 36)], kCubeLevels[static_cast<std::size_t>(i / 6 % 6)],
                        kCubeLevels[static_cast<std::size_t>(i % 6)]};
  }
  auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return machine::Rgb{grey, grey, grey};
}

machine::Rgb ansi16_rgb(int index) { return kAnsi16[static_cast<std::size_t>(index & 15)]; }

ColourCode colour_code(machine::Rgb rgb, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::truecolor:
      return (static_cast<ColourCode>(rgb.r) << 16) | (static_cast<ColourCode>(rgb.g) << 8) | rgb.b;
    case ColourDepth::palette256: {
      // Entries 0-15 are left out: their values are the user's choice.
      int best = 16, best_d = distance2(rgb, xterm256_rgb(16));
      // On a tie the lower index stays. Grey 170 is 75 away from the cube's 175 but 12 from the
      // ramp's 168, so it becomes 248.
      for (int i = 17; i < 256; ++i) {
        int d = distance2(rgb, xterm256_rgb(i));
        if (d < best_d) best = i, best_d = d;
      }
      return static_cast<ColourCode>(best);
    }
    case ColourDepth::palette16: {
      int best = 0, best_d = distance2(rgb, kAnsi16[0]);
      for (int i = 1; i < 16; ++i) {
        int d = distance2(rgb, kAnsi16[static_cast<std::size_t>(i)]);
        if (d < best_d) best = i, best_d = d;
      }
      return static_cast<ColourCode>(best);
    }
  }
  return 0;
}

void append_sgr_colour(std::string& out, ColourCode code, ColourDepth depth, bool background) {
  switch (depth) {
    case ColourDepth::truecolor:
      out += background ? "48;2;" : "38;2;";
      append_number(out, (code >> 16) & 0xFF);
      out += ';';
      append_number(out, (code >> 8) & 0xFF);
      out += ';';
      append_number(out, code & 0xFF);
      return;
    case ColourDepth::palette256:
      out += background ? "48;5;" : "38;5;";
      append_number(out, code);
      return;
    case ColourDepth::palette16:
      // Codes 8 to 15 are the bright range: 12 gives 94 as foreground and 104 as background.
      append_number(out, (code < 8 ? 30 + code : 90 + code - 8) + (background ? 10 : 0));
      return;
  }
}

}  // namespace platform::terminal
