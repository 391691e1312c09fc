// The bytes the terminal's painters send for recorded changes of the screen,
// and the time it takes to work them out: the cells (the renderer), and the
// VGA picture at 720x400 in kitty's graphics protocol and in sixel; and the
// input decoder on a burst of what terminals send. Counters:
//   bytes      what the painter sent for one frame of the change (the mean)
//   reference  for a full screen: the same screen encoded plainly, row after
//              row with CR LF, SGR only where a colour changes (blanks need
//              no foreground), UTF-8 glyphs
//   png        for a full screen in kitty: the snap's PNG of the picture, and
//   png_base64 that as base64, as kitty's protocol carries it
//   keys       for the input: the keys decoded from one burst
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/machine/vga.h"
#include "platform/picture/png_image.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/picture_painter.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/screen_painter.h"
#include "platform/terminal/sixel_graphics.h"
#include "platform/text/cp437.h"
#include "screens/menu.h"
#include "screens/title.h"

using namespace platform;
using namespace platform::terminal;

namespace {

void load(machine::VgaText& vga, const ScreenImage& image) {
  for (std::size_t i = 0; i < machine::VgaText::kCells; ++i)
    vga.cell(i) = machine::Cell{image.bytes[i * 2], image.bytes[i * 2 + 1]};
  vga.cursor_shape = machine::kCursorHidden;
}

std::size_t reference_bytes(const machine::VgaText& vga) {
  std::string out = "\x1b[H";
  bool have_fg = false, have_bg = false;
  ColourCode fg = 0, bg = 0;
  for (int row = 0; row < machine::kRows; ++row) {
    if (row > 0) out += "\r\n";
    for (int col = 0; col < machine::kColumns; ++col) {
      const machine::Cell& c = vga.at(col, row);
      ColourCode cell_fg = colour_code(to_rgb(vga.shown(c.attr & 15)), ColourDepth::truecolor);
      ColourCode cell_bg = colour_code(to_rgb(vga.shown((c.attr >> 4) & 7)), ColourDepth::truecolor);
      bool blank = c.ch == 0x00 || c.ch == 0x20 || c.ch == 0xFF;
      bool set_fg = !blank && (!have_fg || fg != cell_fg);
      bool set_bg = !have_bg || bg != cell_bg;
      if (set_fg || set_bg) {
        out += "\x1b[";
        if (set_fg) append_sgr_colour(out, cell_fg, ColourDepth::truecolor, false);
        if (set_fg && set_bg) out += ';';
        if (set_bg) append_sgr_colour(out, cell_bg, ColourDepth::truecolor, true);
        out += 'm';
      }
      if (set_fg) fg = cell_fg, have_fg = true;
      if (set_bg) bg = cell_bg, have_bg = true;
      const auto& g = text::cp437::utf8_glyphs()[c.ch];
      out.append(g.bytes, g.length);
    }
  }
  return out.size();
}

// How the screen goes to the terminal.
enum class Shown { cells, kitty, sixel };

std::unique_ptr<ScreenPainter> painter(Shown shown) {
  switch (shown) {
    case Shown::cells:
      return std::make_unique<CellPainter>(ColourDepth::truecolor);
    case Shown::kitty: {
      auto p = std::make_unique<PicturePainter>(std::make_unique<KittyGraphics>());
      p->set_scale(1);
      return p;
    }
    case Shown::sixel: {
      auto p = std::make_unique<PicturePainter>(std::make_unique<SixelGraphics>(PixelSize{10, 20}));
      p->set_scale(1);
      return p;
    }
  }
  return nullptr;
}

void full_screen(benchmark::State& state, const ScreenImage& image, Shown shown) {
  std::unique_ptr<ScreenPainter> p = painter(shown);
  machine::VgaText vga;
  load(vga, image);
  std::string out;
  for (auto _ : state) {
    p->invalidate();
    out.clear();
    p->paint(vga, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  if (shown == Shown::cells) state.counters["reference"] = static_cast<double>(reference_bytes(vga));
  if (shown == Shown::kitty) {
    // The snap's PNG of the same picture, and that in base64 as the
    // protocol carries any payload: what a kitty frame could be.
    std::string error;
    const std::size_t png = picture::encode_png(picture::indexed_picture(vga, 0), error).size();
    state.counters["png"] = static_cast<double>(png);
    state.counters["png_base64"] = static_cast<double>((png + 2) / 3 * 4);
  }
}

void BM_FullScreen_Title(benchmark::State& state, Shown shown) { full_screen(state, TITLE, shown); }
void BM_FullScreen_Menu(benchmark::State& state, Shown shown) { full_screen(state, MENU, shown); }

// Paints `vga` once, then measures the frame that follows each `change`.
template <typename Change>
void frames_after(benchmark::State& state, Shown shown, machine::VgaText& vga, Change change) {
  std::unique_ptr<ScreenPainter> p = painter(shown);
  std::string out;
  p->paint(vga, 0, out);
  double sent = 0;
  for (auto _ : state) {
    change();
    out.clear();
    p->paint(vga, 0, out);
    benchmark::DoNotOptimize(out.data());
    sent += static_cast<double>(out.size());
  }
  // The mean over every frame: a change's frames differ (the clock's 7 to 8
  // and back, each level of the pulse).
  state.counters["bytes"] = benchmark::Counter(sent, benchmark::Counter::kAvgIterations);
}

// The viewer's clock: eight cells at columns 2-9 of the top row, of which
// the last digit changes each second.
void BM_ClockSecond(benchmark::State& state, Shown shown) {
  machine::VgaText vga;
  load(vga, MENU);
  const char* clock = " 9:05:07";
  for (int i = 0; i < 8; ++i) vga.at(1 + i, 0) = machine::Cell{static_cast<std::uint8_t>(clock[i]), 0x07};
  int second = 7;
  frames_after(state, shown, vga, [&] {
    second = second == 7 ? 8 : 7;
    vga.at(8, 0).ch = static_cast<std::uint8_t>('0' + second);
  });
}

// One step of the generator's pulse: DAC register 7 written, so every cell
// shown in colour 7 goes out again in its new colour.
void BM_PalettePulseFrame(benchmark::State& state, Shown shown) {
  machine::VgaText vga;
  load(vga, TITLE);
  std::uint8_t blue = 0;
  frames_after(state, shown, vga, [&] {
    blue = static_cast<std::uint8_t>((blue + 1) & 0x3F);
    vga.dac[7] = machine::Rgb6{0, 0, blue};
  });
}

// A text file typed to the screen: everything moves up one row and a new
// row of text comes in at the bottom.
void BM_ScrollOneRow(benchmark::State& state, Shown shown) {
  machine::VgaText vga;
  vga.cursor_shape = machine::kCursorHidden;
  int line = 0;
  auto scroll_in_a_row = [&] {
    vga.scroll_up(0, 0, machine::kColumns - 1, machine::kRows - 1, 1, 0x07);
    std::string text = "line " + std::to_string(line++) + ": the quick brown fox jumps over the lazy dog";
    for (int col = 0; col < machine::kColumns; ++col)
      vga.at(col, machine::kRows - 1) =
          machine::Cell{static_cast<std::uint8_t>(col < static_cast<int>(text.size()) ? text[col] : ' '),
                        static_cast<std::uint8_t>(0x07 + (line % 7))};
  };
  for (int i = 0; i < machine::kRows; ++i) scroll_in_a_row();
  frames_after(state, shown, vga, scroll_in_a_row);
}

// What each wait of a program spinning on kbhit costs when nothing changed.
void BM_UnchangedFrame(benchmark::State& state, Shown shown) {
  machine::VgaText vga;
  load(vga, MENU);
  frames_after(state, shown, vga, [] {});
}

// A burst of what terminals send, a few kilobytes: typed text (UTF-8 among
// it), the cursor and function keys in xterm's, rxvt's, kitty's and the
// Linux console's forms, with and without modifiers, Alt as an Esc before a
// key and before a sequence, a mouse report, and answers to the start's
// queries and to another program's.
void BM_DecodeInput(benchmark::State& state) {
  std::string burst;
  for (int i = 0; i < 40; ++i)
    burst +=
        "dir c:\\zelk\r\xc3\xa9t\xc3\xa9"
        "\x1b[A\x1b[B\x1b[1;5C\x1bOD\x1bOP\x1b[15~\x1b[3;2~\x1b[5^\x1b[[A\x1b[97;5u\x1b[27;5;9~"
        "\x1bx\x1b\x1b[B\x1b\x1bOQ\x1b[M !!\x1bOM"
        "\x1b_Gi=31;OK\x1b\\\x1b[4;640;1000t\x1b[2;2R\x1b[?62;c\x1b]11;rgb:0000/0000/0000\x07";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(burst.data());
  InputDecoder decoder;
  std::vector<machine::Key> keys;
  for (auto _ : state) {
    keys.clear();
    decoder.feed(bytes, burst.size(), 0, keys);
    benchmark::DoNotOptimize(keys.data());
    benchmark::DoNotOptimize(decoder.take_reports());
  }
  state.counters["keys"] = static_cast<double>(keys.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(burst.size()));
}

}  // namespace

#define EACH_WAY_SHOWN(bench)                    \
  BENCHMARK_CAPTURE(bench, cells, Shown::cells); \
  BENCHMARK_CAPTURE(bench, kitty, Shown::kitty); \
  BENCHMARK_CAPTURE(bench, sixel, Shown::sixel)
EACH_WAY_SHOWN(BM_FullScreen_Title);
EACH_WAY_SHOWN(BM_FullScreen_Menu);
EACH_WAY_SHOWN(BM_ClockSecond);
EACH_WAY_SHOWN(BM_PalettePulseFrame);
EACH_WAY_SHOWN(BM_ScrollOneRow);
EACH_WAY_SHOWN(BM_UnchangedFrame);
BENCHMARK(BM_DecodeInput);
BENCHMARK_MAIN();
