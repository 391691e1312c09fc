// The picture's two writers, kitty's graphics protocol and sixel, on any
// rectangle of any picture at any scale: what they write is whole control
// strings and nothing between them but a sixel image's cursor move; the
// strings decode back to the rectangle's pixels (kitty's exactly, sixel's
// as the terminal takes its per cent); and the writing cut off at any byte,
// then closed by what the terminal's tracker says closes it, is whole
// strings again, with nothing left open.
//
// The input: a byte of flags (bit 0: sixel; bits 1-3: the scale less one),
// 2 and 2 bytes of the rectangle's corner, 1 and 1 of its size (up to
// 256x32), 2 of the
// cut, 2 of the sixel cell, 16 DAC registers and their colours (4 bytes
// each), then the pixels (each byte one of the 16), repeated as needed.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture/picture.h"
#include "platform/picture/png_image.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/picture_painter.h"
#include "platform/terminal/sixel_graphics.h"
#include "platform/terminal/string_tracker.h"

using namespace platform;
using namespace platform::terminal;

namespace {

// A property broken: the line that found it told, then the run ended.
void check(bool holds, int line = __builtin_LINE()) {
  if (holds) return;
  std::fprintf(stderr, "%s:%d: the property does not hold\n", __FILE__, line);
  std::abort();
}

int number(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

// Where a control string of `out` is not closed (by ST, or CAN for a DCS)
// before the next sequence, or npos.
std::size_t string_left_open(std::string_view out) {
  for (std::size_t i = out.find('\x1b'); i != std::string_view::npos; i = out.find('\x1b', i + 1)) {
    if (i + 1 >= out.size() || (out[i + 1] != '_' && out[i + 1] != 'P')) continue;
    std::size_t end = out.find_first_of(out[i + 1] == 'P' ? std::string_view("\x1b\x18") : "\x1b", i + 2);
    if (end == std::string_view::npos) return i;
    if (out[end] == '\x18') {
      i = end;
      continue;
    }
    if (end + 1 >= out.size() || out[end + 1] != '\\') return i;
    i = end + 1;
  }
  return std::string_view::npos;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string base64_decoded(std::string_view text) {
  check(text.size() % 4 == 0);
  std::string out;
  int bits = 0, acc = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      check(i + 2 >= text.size());
      continue;
    }
    int v = base64_value(text[i]);
    check(v >= 0);
    acc = (acc << 6 | v) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string inflated(const std::string& packed, std::size_t expected) {
  std::string out(expected + 1, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  check(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) == Z_OK);
  out.resize(size);
  return out;
}

std::map<std::string, std::string> keys_of(std::string_view control) {
  std::map<std::string, std::string> keys;
  while (!control.empty()) {
    std::size_t comma = control.find(',');
    std::string_view kv = control.substr(0, comma);
    std::size_t eq = kv.find('=');
    check(eq != std::string_view::npos);
    keys[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
    if (comma == std::string_view::npos) break;
    control.remove_prefix(comma + 1);
  }
  return keys;
}

// Kitty: one frame edit of the rectangle, in chunks that each repeat its
// keys; its pixels an indexed PNG (which says its own size) or raw rows
// deflated.
void check_kitty(const std::string& out, const ScaledPicture& p, PixelRect r) {
  std::string payload;
  std::map<std::string, std::string> first;
  bool ended = false;
  for (std::size_t at = 0; at < out.size();) {
    check(!ended);
    check(out.compare(at, 3, "\x1b_G") == 0);
    std::size_t end = out.find('\x1b', at + 3);
    check(end != std::string::npos && end + 1 < out.size() && out[end + 1] == '\\');
    std::string_view body(out.data() + at + 3, end - at - 3);
    std::size_t semi = body.find(';');
    check(semi != std::string_view::npos);
    std::map<std::string, std::string> keys = keys_of(body.substr(0, semi));
    check(keys["m"] == "0" || keys["m"] == "1");
    ended = keys["m"] == "0";
    keys.erase("m");
    if (first.empty()) first = keys;
    check(keys == first);
    std::string_view data = body.substr(semi + 1);
    check(data.size() <= 4096);
    payload.append(data);
    at = end + 2;
  }
  check(ended);
  check(first["a"] == "f" && first["r"] == "1" && first["X"] == "1" && first["i"] == std::to_string(kKittyImageId));
  check(first["x"] == std::to_string(r.x) && first["y"] == std::to_string(r.y));
  std::size_t bytes = static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3;
  std::string rgb;
  std::string packed = base64_decoded(payload);
  if (first["f"] == "100") {
    check(first.count("o") == 0 && first.count("s") == 0 && first.count("v") == 0);
    std::string error;
    picture::DecodedPng png = picture::decode_png(std::vector<std::uint8_t>(packed.begin(), packed.end()), error);
    check(error.empty() && png.width == r.width && png.height == r.height);
    rgb.assign(png.rgb.begin(), png.rgb.end());
  } else {
    check(first["f"] == "24" && first["o"] == "z");
    check(first["s"] == std::to_string(r.width) && first["v"] == std::to_string(r.height));
    rgb = inflated(packed, bytes);
  }
  check(rgb.size() == bytes);
  std::size_t i = 0;
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) {
      const machine::Rgb& c = p.colour(x, y);
      check(static_cast<std::uint8_t>(rgb[i]) == c.r && static_cast<std::uint8_t>(rgb[i + 1]) == c.g &&
            static_cast<std::uint8_t>(rgb[i + 2]) == c.b);
      i += 3;
    }
}

int read_number(std::string_view s, std::size_t& k) {
  int n = 0;
  while (k < s.size() && s[k] >= '0' && s[k] <= '9') n = std::min(n * 10 + (s[k++] - '0'), 1'000'000);
  return n;
}

// Sixel: the cursor put at the rectangle's cell, then one image of it.
void check_sixel(const std::string& out, const ScaledPicture& p, PixelRect r, PixelSize cell) {
  std::string move = "\x1b[" + std::to_string(r.y / cell.height + 1) + ";" + std::to_string(r.x / cell.width + 1) + "H";
  check(out.compare(0, move.size(), move) == 0);
  std::size_t at = move.size();
  check(out.compare(at, 9, "\x1bP9;1;0q\"") == 0);
  std::size_t end = out.find('\x1b', at + 2);
  check(end == out.size() - 2 && out[end + 1] == '\\');
  std::string_view body(out.data() + at + 9, end - at - 9);
  std::size_t k = 0;
  check(read_number(body, k) == 1 && body[k++] == ';' && read_number(body, k) == 1 && body[k++] == ';');
  check(read_number(body, k) == r.width && body[k++] == ';' && read_number(body, k) == r.height);
  std::array<std::array<int, 3>, 16> regs{};
  std::vector<std::array<int, 3>> canvas(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height),
                                         std::array<int, 3>{-1, -1, -1});
  int reg = 0, x = 0, y = 0;
  auto put = [&](char sixel, int count) {
    check(sixel >= 0x3F && sixel <= 0x7E);
    for (int m = 0; m < count; ++m, ++x)
      for (int b = 0; b < 6; ++b) {
        if (((sixel - 0x3F) >> b & 1) == 0) continue;
        check(x < r.width && y + b < r.height);
        canvas[static_cast<std::size_t>(y + b) * static_cast<std::size_t>(r.width) + static_cast<std::size_t>(x)] =
            regs[static_cast<std::size_t>(reg)];
      }
  };
  while (k < body.size()) {
    char c = body[k];
    if (c == '#') {
      ++k;
      reg = read_number(body, k);
      check(reg < 16);
      if (k < body.size() && body[k] == ';') {
        ++k;
        check(read_number(body, k) == 2);
        for (int& v : regs[static_cast<std::size_t>(reg)]) {
          check(body[k++] == ';');
          int percent = read_number(body, k);
          check(percent <= 100);
          v = from_sixel_percent(percent);
        }
      }
    } else if (c == '$') {
      x = 0, ++k;
    } else if (c == '-') {
      x = 0, y += 6, ++k;
    } else if (c == '!') {
      ++k;
      int n = read_number(body, k);
      check(n >= 1 && k < body.size());
      put(body[k++], n);
    } else {
      put(c, 1);
      ++k;
    }
  }
  std::size_t i = 0;
  for (int py = r.y; py < r.bottom(); ++py)
    for (int px = r.x; px < r.right(); ++px, ++i) {
      const machine::Rgb& c = p.colour(px, py);
      check(canvas[i] ==
            (std::array<int, 3>{from_sixel_percent(sixel_percent(c.r)), from_sixel_percent(sixel_percent(c.g)),
                                from_sixel_percent(sixel_percent(c.b))}));
    }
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
  check(string_left_open(closed) == std::string_view::npos);
  return 0;
}
