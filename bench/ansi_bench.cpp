// Throughput of the console driver in MB/s on two kinds of input, next to
// the same bytes through the fastest loops we have that draw the same cells
// (a byte loop and a scan: the faster of the two on an input is the
// ceiling for this work) and, when it was found at build time, through
// libvterm.
//
// Then TYPE itself on the headless machine (the interpreter's command, its
// blocks read from a file of 64 MiB of block art, the display served
// between them) beside read() of the same file in the same blocks: the
// floor for anything that shows a file.
//
//   build/bench/ansi_bench --benchmark_min_time=2
//
// (The ceilings' write is kept out of line, so that callgrind can count its
// instructions: --toggle-collect='*ByteCeiling::write*'.)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/con/ansi_console.h"
#include "platform/dos/process.h"
#include "platform/dos/shell/interpreter.h"
#include "platform/headless/headless_host.h"
#include "platform/machine/machine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef ZELK_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

using platform::machine::Cell;
using platform::machine::kColumns;
using platform::machine::kRows;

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
  platform::headless::HeadlessHost host;
  platform::machine::Machine m(host);
  platform::dos::AnsiConsole console;
  for (auto _ : state) {
    console.write(m, bytes);
    benchmark::DoNotOptimize(&m.vga.at(0, 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The SGR codes of these inputs, attr = (attr AND mask) OR value, as the
// driver applies them (2 and the codes not listed change nothing).
struct SgrEffect {
  std::uint8_t and_mask = 0xFF, or_value = 0x00;
};
static constexpr std::array<SgrEffect, 256> kSgrEffect = [] {
  constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::array<SgrEffect, 256> table{};
  table[0] = {0x00, 0x07};
  table[1] = {0xFF, 0x08};
  table[5] = {0xFF, 0x80};
  for (int i = 0; i < 8; ++i) {
    table[30 + i] = {0xF8, kAnsiToPc[i]};
    table[40 + i] = {0x8F, static_cast<std::uint8_t>(kAnsiToPc[i] << 4)};
  }
  return table;
}();

// The ceilings: the least work that draws what the driver draws from these
// bytes, done as fast as we know how, two ways. Both keep the rows in a ring
// (a line feed at the bottom blanks one row and moves where the top is), store
// each character with the attribute in force (wrap at column 80, scroll at
// row 25), and read and apply a sequence's parameters, SGR and CUF. None of
// the driver's generality: no other sequence or control, no bound kept on a
// parameter, only the SGR codes these inputs use. Before either is timed it
// is checked to draw the same cells as the driver, so that it does all of
// the work.
class Screen {
 public:
  int col = 0, row = 0;

  // Whether the driver's screen shows these cells, cursor included.
  bool drawn_by(const platform::machine::VgaText& vga) const {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        if (line(r)[c] != vga.at(c, r)) return false;
    return col == vga.cursor_col() && row == vga.cursor_row();
  }
  const Cell* data() const { return cells_.data(); }

 protected:
  Cell* line(int r) { return &cells_[static_cast<std::size_t>((top_ + r) % kRows * kColumns)]; }
  const Cell* line(int r) const { return &cells_[static_cast<std::size_t>((top_ + r) % kRows * kColumns)]; }

  void line_feed() {
    if (row < kRows - 1) {
      ++row;
      return;
    }
    Cell* gone = line(0);
    top_ = top_ == kRows - 1 ? 0 : top_ + 1;
    std::fill(gone, gone + kColumns, Cell{0x20, attr_});
  }

  // After ESC: '[', parameters, the final byte. Each parameter's SGR effect
  // is composed as it ends, so that nothing is kept but the first (CUF's).
  const std::uint8_t* sequence(const std::uint8_t* p, const std::uint8_t* end) {
    if (p == end || *p != '[') return p;
    std::uint8_t and_mask = 0xFF, or_value = 0x00;
    int value = 0, first = 0, count = 0;
    for (++p; p != end; ++p) {
      const std::uint8_t b = *p;
      if (static_cast<unsigned>(b - '0') < 10) {
        value = value * 10 + (b - '0');
        continue;
      }
      const SgrEffect& e = kSgrEffect[value < 256 ? value : 2];
      and_mask &= e.and_mask;
      or_value = static_cast<std::uint8_t>((or_value & e.and_mask) | e.or_value);
      if (count++ == 0) first = value;
      value = 0;
      if (b == ';') continue;
      if (b == 'm') attr_ = static_cast<std::uint8_t>((attr_ & and_mask) | or_value);
      if (b == 'C') col = std::min(kColumns - 1, col + std::max(1, first));
      return p + 1;
    }
    return p;
  }

  std::uint8_t attr_ = 0x07;

 private:
  std::array<Cell, kColumns * kRows> cells_{};
  int top_ = 0;  // where the screen's first row is stored
};

// A byte at a time: a character is stored where the cursor is, anything
// else is acted on. Art changes colour every few characters, so this beats
// any scan there.
class ByteCeiling : public Screen {
 public:
  [[gnu::noinline]] void write(const std::string& text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = p + text.size();
    Cell* out = line(row);
    while (p != end) {
      const std::uint8_t b = *p++;
      if (b >= 0x20) {
        out[col] = Cell{b, attr_};
        if (++col == kColumns) {
          col = 0;
          line_feed();
          out = line(row);
        }
        continue;
      }
      if (b == '\r') {
        col = 0;
      } else if (b == '\n') {
        line_feed();
        out = line(row);
      } else if (b == 0x1B) {
        p = sequence(p, end);
      }
    }
  }
};

// The next control or escape byte found sixteen bytes at a time (SSE2, or
// two words), and the characters before it stored as they are scanned:
// the way for prose, whose runs are long.
class ScanCeiling : public Screen {
 public:
  [[gnu::noinline]] void write(const std::string& text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p != end) {
      if (*p >= 0x20) {
        p = characters(p, end);
        continue;
      }
      switch (*p++) {
        case '\r':
          col = 0;
          break;
        case '\n':
          line_feed();
          break;
        case 0x1B:
          p = sequence(p, end);
          break;
        default:
          break;
      }
    }
  }

 private:
  // The characters from `p` up to the next byte below 20h, stored with the
  // attribute, wrapping as they go; returns where they stop.
  const std::uint8_t* characters(const std::uint8_t* p, const std::uint8_t* end) {
    for (;;) {
      Cell* out = line(row) + col;
      const std::ptrdiff_t room = std::min<std::ptrdiff_t>(kColumns - col, end - p);
      std::ptrdiff_t n = 0;
      // Sixteen at a time while no control byte is among them, then one by one.
      for (; n + 16 <= room; n += 16) {
        if (unsigned hit = controls_in_16(p + n); hit != 0) {
          const std::ptrdiff_t stop = n + __builtin_ctz(hit);
          store(out, p, n, stop);
          return advance(p, stop);
        }
        store_16(out + n, p + n);
      }
      std::ptrdiff_t stop = n;
      while (stop < room && p[stop] >= 0x20) ++stop;
      store(out, p, n, stop);
      p = advance(p, stop);
      if (col != 0 || p == end || *p < 0x20) return p;  // on to the next row only at a wrap
    }
  }

  // Moves the cursor past `n` characters stored, wrapping at column 80.
  const std::uint8_t* advance(const std::uint8_t* p, std::ptrdiff_t n) {
    col += static_cast<int>(n);
    if (col == kColumns) {
      col = 0;
      line_feed();
    }
    return p + n;
  }

  void store(Cell* out, const std::uint8_t* p, std::ptrdiff_t from, std::ptrdiff_t to) const {
    for (std::ptrdiff_t i = from; i < to; ++i) out[i] = Cell{p[i], attr_};
  }

#if defined(__SSE2__)
  // Bit i set when byte i of the 16 at `p` is below 20h.
  static unsigned controls_in_16(const std::uint8_t* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x20)), v);
    return ~static_cast<unsigned>(_mm_movemask_epi8(printable)) & 0xFFFFu;
  }
  // Sixteen cells: each character with the attribute, as Cell lays them out.
  void store_16(Cell* out, const std::uint8_t* p) const {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i a = _mm_set1_epi8(static_cast<char>(attr_));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, a));
  }
#else
  // Two words at a time: a byte b < 20h is the one whose b - 20h borrows into
  // its top bit while b's own top bit is clear; the borrow never reaches a
  // byte below the first such, so the lowest bit found is exact.
  static unsigned controls_in_16(const std::uint8_t* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    for (int half = 0; half < 2; ++half) {
      std::uint64_t v;
      std::memcpy(&v, p + 8 * half, 8);
      if (std::uint64_t hit = (v - kOnes * 0x20) & ~v & kTops; hit != 0)
        return 1u << (8 * half + (__builtin_ctzll(hit) >> 3));
    }
    return 0;
  }
  void store_16(Cell* out, const std::uint8_t* p) const { store(out, p, 0, 16); }
#endif
};

template <typename Ceiling>
void BM_Ceiling(benchmark::State& state) {
  const std::string& bytes = input(static_cast<int>(state.range(0)));
  {
    platform::headless::HeadlessHost host;
    platform::machine::Machine m(host);
    platform::dos::AnsiConsole console;
    console.write(m, bytes);
    Ceiling check;
    check.write(bytes);
    if (!check.drawn_by(m.vga)) {
      state.SkipWithError("the ceiling does not draw what the driver draws");
      return;
    }
  }
  Ceiling ceiling;
  for (auto _ : state) {
    ceiling.write(bytes);
    benchmark::DoNotOptimize(ceiling.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_Driver)->ArgName("text")->Arg(0)->Arg(1);
BENCHMARK(BM_Ceiling<ByteCeiling>)->Name("BM_CeilingBytes")->ArgName("text")->Arg(0)->Arg(1);
BENCHMARK(BM_Ceiling<ScanCeiling>)->Name("BM_CeilingScan")->ArgName("text")->Arg(0)->Arg(1);

// Block art as scripts/measurements/type_speed.py writes it for TYPE in a
// terminal: 200 rows of 80 cells, each a colour pair (ESC[3x;4xm) and a
// run of two to nine shades, blocks and blanks, CR LF line ends.
std::string type_rows() {
  Lcg rng;
  static constexpr char kShades[] = "\xB0\xB1\xB2\xDB\xDC\xDF ";
  std::string out;
  for (int row = 0; row < 200; ++row) {
    for (int col = 0; col < kColumns;) {
      int run = std::min(2 + static_cast<int>(rng.next(8)), kColumns - col);
      out += "\x1b[" + std::to_string(30 + rng.next(8)) + ";" + std::to_string(40 + rng.next(8)) + "m";
      for (int i = 0; i < run; ++i) out += kShades[rng.next(7)];
      col += run;
    }
    out += "\r\n";
  }
  return out;
}

// A folder of the bench's own with KA-01.ANS in it: those rows over and
// over to 64 MiB. Made once; TYPE reads from the current directory, so the
// bench works in it.
const char* big_piece() {
  // A plain array, which no destructor takes away before the removal at exit.
  static char folder[] = "/tmp/ansi-bench-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(folder) == nullptr) std::abort();
    std::string path = std::string(folder) + "/KA-01.ANS";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    const std::string rows = type_rows();
    for (std::size_t written = 0; written < (std::size_t{64} << 20); written += rows.size())
      std::fwrite(rows.data(), 1, rows.size(), f);
    std::fclose(f);
    if (chdir(folder) != 0) std::abort();
    std::atexit([] {
      unlink("KA-01.ANS");
      rmdir(folder);
    });
    return true;
  }();
  (void)made;
  return "KA-01.ANS";
}

void BM_Type64MiB(benchmark::State& state) {
  const char* name = big_piece();
  platform::headless::HeadlessHost host;
  platform::machine::Machine m(host);
  std::size_t bytes = 0;
  for (auto _ : state) {
    platform::dos::Process p(m);
    platform::dos::type_file(p, name);
    benchmark::DoNotOptimize(&m.vga.at(0, 0));
    benchmark::ClobberMemory();
    bytes += std::size_t{64} << 20;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Type64MiB)->Unit(benchmark::kMillisecond);

// The same file read in TYPE's blocks of 16 KiB and nothing done with them.
void BM_Read64MiB(benchmark::State& state) {
  const char* name = big_piece();
  static char block[16384];
  std::size_t bytes = 0;
  for (auto _ : state) {
    int fd = open(name, O_RDONLY);
    if (fd < 0) std::abort();
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) bytes += static_cast<std::size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(block);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Read64MiB)->Unit(benchmark::kMillisecond);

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
