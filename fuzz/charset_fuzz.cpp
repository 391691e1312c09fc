// An 8-bit terminal's character set both ways, for the sets such terminals
// have: every glyph goes out as one byte the terminal shows (printable
// ASCII, a graphic character of the upper half, or a line of the DEC line
// drawing set), never a control code; a glyph sent as a character of the set
// types back as that very glyph; a frame of any cells holds no byte the set
// does not show and leaves the line drawing set when it ends; and any bytes
// typed become keys one a byte at most, a C1 control code or a byte the set
// leaves unassigned a refused character, never a control key.
//
// The input: a byte choosing the set, a byte N and N cells (2 bytes of
// place, a character, an attribute), then the bytes typed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/property_check.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/vga.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_charset.h"
#include "platform/text/cp437.h"

using namespace platform;
using namespace platform::terminal;

namespace {

// The sets of 8-bit terminals (and one iconv does not know: plain ASCII).
constexpr const char* kSets[] = {"ISO-8859-1",  "ISO-8859-2", "ISO-8859-5",     "ISO-8859-7",
                                 "ISO-8859-15", "KOI8-R",     "KOI8-U",         "CP1252",
                                 "CP437",       "CP850",      "ANSI_X3.4-1968", "NO-SUCH-SET"};
constexpr std::size_t kSetCount = sizeof kSets / sizeof kSets[0];

const TerminalCharset& set_of(std::size_t i) {
  static std::array<std::optional<TerminalCharset>, kSetCount> sets;
  if (!sets[i]) sets[i] = TerminalCharset::eight_bit(kSets[i]);
  return *sets[i];
}

bool shown_byte(unsigned char b) { return (b >= 0x20 && b < 0x7F) || b >= 0xA0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const TerminalCharset& set = set_of(data[0] % kSetCount);
  check(!set.is_utf8());

  // Out: each glyph one byte the terminal shows; back: the same glyph.
  for (int b = 0; b < 256; ++b) {
    const TerminalCharset::Glyph& g = set.glyph(static_cast<std::uint8_t>(b));
    check(g.length == 1);
    auto byte = static_cast<unsigned char>(g.bytes[0]);
    if (g.line_drawing) {
      check(byte >= 0x5F && byte <= 0x7E);
    } else {
      check(shown_byte(byte));
      if (byte >= 0xA0) check(set.typed(byte) == text::cp437::kGlyphs[static_cast<std::size_t>(b)]);
    }
  }
  for (int b = 0x80; b < 0xA0; ++b) check(!set.typed(static_cast<std::uint8_t>(b)).has_value());

  // A frame of the cells given, on a blank screen.
  const std::uint8_t* rest = data + 1;
  std::size_t rest_size = size - 1;
  std::size_t cell_count = rest_size > 0 ? rest[0] : 0;
  std::size_t cell_bytes = std::min(1 + cell_count * 4, rest_size);
  {
    machine::VgaText vga;
    for (std::size_t i = 1; i + 4 <= cell_bytes; i += 4) {
      std::size_t at =
          static_cast<std::size_t>(rest[i] << 8 | rest[i + 1]) % (std::size_t{machine::kColumns} * machine::kRows);
      vga.cell(at) = machine::Cell{rest[i + 2], rest[i + 3]};
    }
    Renderer renderer(ColourDepth::truecolor);
    renderer.set_charset(set);
    std::string out;
    renderer.render(vga, true, out);
    bool line_drawing = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
      auto b = static_cast<unsigned char>(out[i]);
      check(b < 0x80 || b >= 0xA0);
      if (out.compare(i, 3, "\x1b(0") == 0) line_drawing = true;
      if (out.compare(i, 3, "\x1b(B") == 0) line_drawing = false;
    }
    check(!line_drawing);
  }

  // In: the bytes typed after the cells.
  if (rest_size > cell_bytes) {
    const std::uint8_t* typed = rest + cell_bytes;
    std::size_t typed_size = rest_size - cell_bytes;
    InputDecoder decoder;
    decoder.set_charset(set);
    std::vector<machine::Key> keys;
    decoder.feed(typed, typed_size, 0, keys);
    decoder.expire(kReplyGapMicros + kEscTimeoutMicros, keys);
    check(keys.size() <= typed_size);
    for (const machine::Key& k : keys) {
      bool control = k.ascii != 0 && (k.ascii < 0x20 || k.ascii == 0x7F);
      check(!control || k.scan != 0);
    }
    // A byte of the upper half typed alone: its glyph, or refused.
    std::uint8_t b = typed[0];
    if (b >= 0x80) {
      InputDecoder alone;
      alone.set_charset(set);
      std::vector<machine::Key> one;
      alone.feed(&b, 1, 0, one);
      check(one.size() == 1);
      std::optional<char32_t> c = set.typed(b);
      int glyph = c ? text::cp437::from_unicode(*c) : -1;
      if (glyph >= 0x80)
        check(one[0].ascii == glyph);
      else if (!c)
        check(one[0] == machine::Key::refused_character());
    }
  }
  return 0;
}
