// The VGA picture: the time to draw the 720x400 pixels of a screen in each
// form a display takes, and to write a snap as PNG. Counter:
//   bytes   the PNG's size, for the snaps
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/machine/vga.h"
#include "platform/picture/picture.h"
#include "platform/picture/png_image.h"
#include "screens/menu.h"
#include "screens/title.h"

using namespace platform;
using namespace platform::picture;

namespace {

machine::VgaText screen(const ScreenImage& image) {
  machine::VgaText vga;
  for (std::size_t i = 0; i < machine::VgaText::kCells; ++i)
    vga.cell(i) = machine::Cell{image.bytes[i * 2], image.bytes[i * 2 + 1]};
  return vga;
}

void BM_RenderRgba(benchmark::State& state) {
  machine::VgaText vga = screen(MENU);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  std::uint64_t frame = 0;
  for (auto _ : state) {
    render(vga, frame++, pixels.data(), kWidth * 4, PixelFormat::kRgba);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RenderRgba);

void BM_RenderIndexed(benchmark::State& state) {
  machine::VgaText vga = screen(MENU);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    render_indexed(vga, 0, pixels.data(), kWidth);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RenderIndexed);

// What the window and the web page ask before each refresh.
void BM_PhaseChangeCheck(benchmark::State& state) {
  machine::VgaText vga = screen(TITLE);
  std::uint64_t frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(phase_change_shows(vga, frame, frame + 1));
    ++frame;
  }
}
BENCHMARK(BM_PhaseChangeCheck);

void BM_SnapPng(benchmark::State& state, const ScreenImage* image) {
  machine::VgaText vga = screen(*image);
  std::string error;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = encode_png(indexed_picture(vga, 0), error).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_SnapPng, menu, &MENU)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SnapPng, title, &TITLE)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
