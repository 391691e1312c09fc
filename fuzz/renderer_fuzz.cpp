// The terminal renderer on any VGA state after any earlier frame: what it
// writes is only its own sequences (the glyphs' UTF-8, CR, LF, and CSI with
// the finals and parameters it uses: nothing an art file could smuggle into
// the terminal), and those bytes, replayed through a terminal (libvterm),
// show the VGA's cells: each glyph in its colours, the cursor where the VGA
// has it, and nothing beside the 80x25 screen in a wider terminal.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/colour_depth.h"
#include "platform/terminal/renderer.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

using namespace platform;
using namespace platform::terminal;

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool more() const { return pos_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Changes `vga` as the fuzzer's bytes say: cells, runs of cells, rows moved
// up (as a scroll leaves them), palette and DAC writes, blink, the cursor.
void change(machine::VgaText& vga, Reader& in, int count) {
  for (int i = 0; i < count && in.more(); ++i) {
    std::uint8_t op = in.byte();
    switch (op % 8) {
      case 0:
      case 1: {
        int at = (in.byte() << 8 | in.byte()) % (machine::kColumns * machine::kRows);
        vga.cell(static_cast<std::size_t>(at)) = machine::Cell{in.byte(), in.byte()};
        break;
      }
      case 2: {  // a run of one cell
        int at = (in.byte() << 8 | in.byte()) % (machine::kColumns * machine::kRows);
        machine::Cell c{in.byte(), in.byte()};
        for (int n = in.byte(); n > 0 && at < machine::kColumns * machine::kRows; --n)
          vga.cell(static_cast<std::size_t>(at++)) = c;
        break;
      }
      case 3: {  // rows up
        int lines = in.byte() % machine::kRows + 1;
        for (int r = 0; r < machine::kRows; ++r)
          for (int c = 0; c < machine::kColumns; ++c)
            vga.at(c, r) = r + lines < machine::kRows ? vga.at(c, r + lines) : machine::Cell{0x20, 0x07};
        break;
      }
      case 4:
        vga.palette[in.byte() % 16] = in.byte() & 0x3F;
        break;
      case 5:
        vga.dac[in.byte()] =
            machine::Rgb6{static_cast<std::uint8_t>(in.byte() & 0x3F), static_cast<std::uint8_t>(in.byte() & 0x3F),
                          static_cast<std::uint8_t>(in.byte() & 0x3F)};
        break;
      case 6:
        vga.blink_enabled = (in.byte() & 1) != 0;
        break;
      default:
        vga.move_cursor(in.byte() % machine::kColumns, in.byte() % machine::kRows);
        vga.cursor_shape = static_cast<std::uint16_t>(in.byte() << 8 | in.byte());
        break;
    }
  }
}

// An SGR's parameters: a reset alone, or colours in the terminal's form
// (38;2;R;G;B and 48;2;... in 24-bit, 38;5;N and 48;5;N with 256, 30-37,
// 90-97, 40-47 and 100-107 with 16).
bool sgr_is_own(std::string_view params, ColourDepth depth) {
  if (params == "0") return true;
  std::vector<int> n;
  for (std::size_t at = 0; at <= params.size();) {
    std::size_t semi = std::min(params.find(';', at), params.size());
    if (semi == at) return false;
    int v = 0;
    for (std::size_t k = at; k < semi; ++k) v = v * 10 + (params[k] - '0');
    n.push_back(v);
    at = semi + 1;
  }
  for (std::size_t k = 0; k < n.size();) {
    if (depth == ColourDepth::palette16) {
      int v = n[k++];
      if (!((v >= 30 && v <= 37) || (v >= 40 && v <= 47) || (v >= 90 && v <= 97) || (v >= 100 && v <= 107)))
        return false;
      continue;
    }
    std::size_t group = depth == ColourDepth::truecolor ? 5 : 3;
    if (k + group > n.size() || (n[k] != 38 && n[k] != 48) || n[k + 1] != (depth == ColourDepth::truecolor ? 2 : 5))
      return false;
    for (std::size_t j = k + 2; j < k + group; ++j)
      if (n[j] > 255) return false;
    k += group;
  }
  return n.size() <= 2 * (depth == ColourDepth::truecolor ? 5u : depth == ColourDepth::palette256 ? 3u : 1u);
}

// Aborts unless `bytes` are only what the renderer writes.
void check_sequences(std::string_view bytes, ColourDepth depth) {
  const auto& glyphs = text::cp437::utf8_glyphs();
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == '\r' || b == '\n') {
      ++i;
      continue;
    }
    if (b == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') std::abort();
      std::size_t p = i + 2;
      bool private_mode = p < bytes.size() && bytes[p] == '?';
      if (private_mode) ++p;
      int numbers = 0;
      std::size_t start = p;
      while (p < bytes.size() && ((bytes[p] >= '0' && bytes[p] <= '9') || bytes[p] == ';')) {
        numbers += bytes[p] == ';';
        ++p;
      }
      numbers += p > start;
      if (p >= bytes.size()) std::abort();
      std::string_view params = bytes.substr(start, p - start);
      char final_byte = bytes[p];
      if (private_mode) {
        if (params != "25" || (final_byte != 'h' && final_byte != 'l')) std::abort();
      } else if (final_byte == ' ') {
        if (p + 1 >= bytes.size() || bytes[p + 1] != 'q' || (params != "1" && params != "3")) std::abort();
        ++p;
      } else {
        switch (final_byte) {
          case 'm':
            if (!sgr_is_own(params, depth)) std::abort();
            break;
          case 'H':
          case 'r':
            if (numbers > 2) std::abort();
            break;
          case 'C':
          case 'D':
          case 'S':
          case 'X':
            if (numbers > 1) std::abort();
            break;
          case 'K':
            if (numbers != 0) std::abort();
            break;
          default:
            std::abort();
        }
      }
      i = p + 1;
      continue;
    }
    // A glyph: the UTF-8 form of one of code page 437's.
    std::size_t used = 0;
    char32_t cp = text::utf8::decode(reinterpret_cast<const std::uint8_t*>(bytes.data() + i), bytes.size() - i, used);
    int byte = used == 0 ? -1 : text::cp437::from_unicode(cp);
    if (byte < 0 || bytes.substr(i, used) != std::string_view(glyphs[static_cast<std::size_t>(byte)].bytes, used))
      std::abort();
    i += used;
  }
}

bool colour_is(const VTermScreen* screen, VTermColor c, ColourCode code, ColourDepth depth) {
  if (depth == ColourDepth::truecolor) {
    if (!VTERM_COLOR_IS_RGB(&c)) return false;
    return (ColourCode{c.rgb.red} << 16 | ColourCode{c.rgb.green} << 8 | c.rgb.blue) == code;
  }
  (void)screen;
  return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t setup = in.byte();
  const ColourDepth depth = setup % 3 == 0   ? ColourDepth::truecolor
                            : setup % 3 == 1 ? ColourDepth::palette256
                                             : ColourDepth::palette16;
  const int columns = (setup & 0x10) != 0 ? 100 : machine::kColumns;
  const bool blink_on = (setup & 0x20) != 0;

  // The earlier frame, then the one checked: the second made from the first.
  machine::VgaText vga;
  change(vga, in, 64);
  Renderer renderer(depth);
  renderer.set_terminal_columns(columns);
  std::string first, second;
  renderer.render(vga, (setup & 0x40) != 0, first);
  change(vga, in, 64);
  renderer.render(vga, blink_on, second);
  check_sequences(first, depth);
  check_sequences(second, depth);

  // One terminal of each width for all inputs, reset for each.
  static VTerm* terminals[2] = {nullptr, nullptr};
  VTerm*& vt = terminals[columns == machine::kColumns ? 0 : 1];
  if (vt == nullptr) {
    vt = vterm_new(machine::kRows, columns);
    vterm_set_utf8(vt, 1);
  }
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, first.data(), first.size());
  vterm_input_write(vt, second.data(), second.size());
  // The colour each text colour shows, as the renderer tells the terminal it.
  ColourCode code_of[16];
  for (int c = 0; c < 16; ++c) code_of[c] = colour_code(to_rgb(vga.shown(c)), depth);
  bool ok = true;
  for (int row = 0; row < machine::kRows && ok; ++row) {
    for (int col = 0; col < columns && ok; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
      std::uint32_t ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      if (col >= machine::kColumns) {  // beside the screen: never painted
        ok = ch == U' ' && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
        continue;
      }
      machine::Cell c = vga.at(col, row);
      bool blinks = vga.blink_enabled && (c.attr & 0x80) != 0;
      std::uint8_t glyph = c.ch == 0 || (blinks && !blink_on) ? 0x20 : c.ch;
      if (ch != text::cp437::kGlyphs[glyph]) ok = false;
      int bg = vga.blink_enabled ? (c.attr >> 4) & 7 : c.attr >> 4;
      if (!colour_is(screen, cell.bg, code_of[bg], depth)) ok = false;
      bool blank = glyph == 0x20 || glyph == 0xFF;
      if (!blank && !colour_is(screen, cell.fg, code_of[c.attr & 0x0F], depth)) ok = false;
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  if (vga.cursor_visible() && (cursor.row != vga.cursor_row() || cursor.col != vga.cursor_col())) ok = false;
  if (!ok) std::abort();
  return 0;
}
