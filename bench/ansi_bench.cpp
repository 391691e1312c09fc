// Throughput of the console driver in MB/s on two kinds of input, next to
// the same bytes through a minimal classify-and-store loop (the ceiling for
// this work) and, when it was found at build time, through libvterm.
//
//   build/bench/ansi_bench --benchmark_min_time=2
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dos/con/ansi_console.h"
#include "platform/headless/headless_host.h"

#ifdef ZELK_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

using platform::Cell;
using platform::kColumns;
using platform::kRows;

// A small fixed-seed generator, so that every run measures the same bytes.
class Lcg {
 public:
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33) % bound;
  }

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// Art as the drawing tools leave it: an SGR change every one to four
// characters, block and shade characters B0h-DFh, ESC[nC over empty
// stretches, CR LF line ends, and every fifth row exactly 80 characters long
// with no line end (the wrap takes it to the next row). 400 rows, so it
// scrolls many times.
std::string block_art() {
  Lcg rng;
  std::string out;
  for (int row = 0; row < 400; ++row) {
    const bool full_row = row % 5 == 0;
    int col = 0;
    while (col < kColumns) {
      if (!full_row && rng.next(8) == 0) {
        int skip = 1 + static_cast<int>(rng.next(10));
        if (col + skip >= kColumns) break;
        out += "\x1b[" + std::to_string(skip) + "C";
        col += skip;
        continue;
      }
      switch (rng.next(4)) {
        case 0:
          out += "\x1b[" + std::to_string(30 + rng.next(8)) + "m";
          break;
        case 1:
          out += "\x1b[" + std::to_string(40 + rng.next(8)) + "m";
          break;
        case 2:
          out += "\x1b[0;" + std::to_string(rng.next(2)) + ";" + std::to_string(30 + rng.next(8)) + ";" +
                 std::to_string(40 + rng.next(8)) + "m";
          break;
        default:
          out += "\x1b[1;" + std::to_string(30 + rng.next(8)) + "m";
          break;
      }
      int run = 1 + static_cast<int>(rng.next(4));
      for (int i = 0; i < run && col < kColumns; ++i, ++col) out += static_cast<char>(0xB0 + rng.next(0x30));
    }
    if (!full_row) out += "\r\n";
  }
  return out;
}

// Mostly prose: words of letters, a colour change every few lines, CR LF at
// about 70 columns, 2000 rows.
std::string text_heavy() {
  Lcg rng;
  std::string out;
  for (int row = 0; row < 2000; ++row) {
    if (row % 4 == 0) out += "\x1b[" + std::to_string(31 + rng.next(7)) + "m";
    int col = 0;
    while (col < 64) {
      int len = 2 + static_cast<int>(rng.next(8));
      for (int i = 0; i < len; ++i) out += static_cast<char>('a' + rng.next(26));
      out += ' ';
      col += len + 1;
    }
    out += "\r\n";
  }
  return out;
}

const std::string& input(int which) {
  static const std::string art = block_art();
  static const std::string text = text_heavy();
  return which == 0 ? art : text;
}

void BM_Driver(benchmark::State& state) {
  const std::string& bytes = input(static_cast<int>(state.range(0)));
  platform::HeadlessHost host;
  platform::Machine m(host);
  platform::AnsiConsole console;
  for (auto _ : state) {
    console.write(m, bytes);
    benchmark::DoNotOptimize(m.vga.cells.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The least that any driver must do with these bytes: tell characters from
// line ends and sequences, and store characters with immediate wrap and
// scroll. No parameter is read and the attribute never changes.
void BM_ClassifyAndStore(benchmark::State& state) {
  const std::string& bytes = input(static_cast<int>(state.range(0)));
  std::array<Cell, kColumns * kRows> cells{};
  for (auto _ : state) {
    int col = 0, row = 0;
    bool in_sequence = false;
    for (unsigned char b : bytes) {
      if (in_sequence) {
        in_sequence = b < 0x40;
        continue;
      }
      if (b == 0x1B) {
        in_sequence = true;
        continue;
      }
      if (b == '\r') {
        col = 0;
        continue;
      }
      bool new_row = b == '\n';
      if (!new_row) {
        cells[static_cast<std::size_t>(row * kColumns + col)] = Cell{b, 0x07};
        new_row = ++col == kColumns;
        if (new_row) col = 0;
      }
      if (new_row) {
        if (row < kRows - 1) {
          ++row;
        } else {
          std::memmove(cells.data(), cells.data() + kColumns, sizeof(Cell) * kColumns * (kRows - 1));
          std::fill(cells.end() - kColumns, cells.end(), Cell{});
        }
      }
    }
    benchmark::DoNotOptimize(cells.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_Driver)->ArgName("text")->Arg(0)->Arg(1);
BENCHMARK(BM_ClassifyAndStore)->ArgName("text")->Arg(0)->Arg(1);

#ifdef ZELK_HAVE_VTERM
// libvterm with its screen layer, which keeps the cells as our VGA does.
void BM_Libvterm(benchmark::State& state) {
  const std::string& bytes = input(static_cast<int>(state.range(0)));
  VTerm* vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    vterm_input_write(vt, bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  vterm_free(vt);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Libvterm)->ArgName("text")->Arg(0)->Arg(1);
#endif

}  // namespace

BENCHMARK_MAIN();
