// The terminal's picture protocols read back as a terminal takes them:
// base64 and zlib undone, kitty's graphics commands joined from their chunks
// and applied to the images they name, sixel images drawn on a canvas of
// the terminal's pixels. For the tests and the picture writers' fuzz target
// alike (no test framework here): a decoder keeps the first thing it could
// not take, or that our writers promise never to send, in `error`.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture/picture.h"
#include "platform/picture/png_image.h"
#include "platform/terminal/picture_painter.h"

namespace platform::testing_support {

using terminal::PixelRect;
using terminal::PixelSize;

// Packed RGB rows.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {}
  std::size_t offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  }
  std::uint8_t* at(int x, int y) { return rgb.data() + offset(x, y); }
  const std::uint8_t* at(int x, int y) const { return rgb.data() + offset(x, y); }
  // Draws `part` with its top-left corner at (x, y).
  void paste(const RgbImage& part, int x, int y) {
    for (int row = 0; row < part.height; ++row)
      std::copy_n(part.at(0, row), static_cast<std::size_t>(part.width) * 3, at(x, y + row));
  }
  friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

// The rectangle `r` of a picture as the terminal is to show it.
inline RgbImage rgb_of(const terminal::ScaledPicture& p, PixelRect r) {
  RgbImage out(r.width, r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const machine::Rgb& c = p.colour(r.x + x, r.y + y);
      std::uint8_t* px = out.at(x, y);
      px[0] = c.r, px[1] = c.g, px[2] = c.b;
    }
  return out;
}

// The VGA picture of `vga` at `frame`, each of its pixels a block of
// scale x scale.
inline RgbImage vga_rgb(const machine::VgaText& vga, int scale, std::uint64_t frame = 0) {
  std::vector<std::uint8_t> one = picture::render_rgb(vga, frame);
  RgbImage out(picture::kWidth * scale, picture::kHeight * scale);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      std::copy_n(one.data() +
                      (static_cast<std::size_t>(y / scale) * picture::kWidth + static_cast<std::size_t>(x / scale)) * 3,
                  3, out.at(x, y));
  return out;
}

// The largest difference of one colour component between two images of
// the same size; -1 when their sizes differ.
inline int worst_difference(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int worst = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
  return worst;
}

// Base64 (RFC 4648), strictly: whole groups of four, padding only at the
// end. Nothing for anything else.
inline std::optional<std::string> base64_decoded(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    int v = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (c == '=') {
      if (i + 2 < text.size() || (i + 1 < text.size() && text[i + 1] != '=')) return std::nullopt;
      continue;
    }
    if (v < 0) return std::nullopt;
    acc = (acc << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// A whole zlib stream inflated, when it holds at most `most` bytes.
inline std::optional<std::string> inflated(std::string_view packed, std::size_t most) {
  std::string out(most + 1, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      size > most)
    return std::nullopt;
  out.resize(size);
  return out;
}

// Where a control string (APC, DCS) of `out` is not closed by ST before the
// next sequence starts (or a sixel image's DCS cancelled by CAN), or npos
// when every one is.
inline std::size_t string_left_open(std::string_view out) {
  for (std::size_t i = out.find('\x1b'); i != std::string_view::npos; i = out.find('\x1b', i + 1)) {
    if (i + 1 >= out.size() || (out[i + 1] != '_' && out[i + 1] != 'P')) continue;
    std::size_t end = out.find_first_of(out[i + 1] == 'P' ? std::string_view("\x1b\x18") : "\x1b", i + 2);
    if (end != std::string_view::npos && out[end] == '\x18') {
      i = end;
      continue;
    }
    if (end == std::string_view::npos || end + 1 >= out.size() || out[end + 1] != '\\') return i;
    i = end + 1;
  }
  return std::string_view::npos;
}

// ---- Kitty's graphics protocol: APC G keys ; payload ST.

// One graphics command, its chunks joined: the keys of its first chunk (m
// left out), and its pixels where it carries any (a=T, a=f).
struct KittyCommand {
  std::map<std::string, std::string> keys;
  RgbImage pixels;
  int chunks = 0;
  bool png = false;  // the pixels came as a PNG (f=100)

  std::string key(const std::string& name) const {
    auto it = keys.find(name);
    return it == keys.end() ? std::string() : it->second;
  }
  int number(const std::string& name) const { return std::atoi(key(name).c_str()); }
};

// The graphics commands in `out`, in order. Bytes outside them are left
// aside and counted in `outside`. A chunk carries at most 4096 bytes of
// base64, all but the last a multiple of 4 as the protocol asks; every
// chunk of a frame edit repeats its keys (kitty before 0.27 took them from
// the last chunk, later versions from the first); the payload is base64 of
// 24-bit rows (f=24, deflated: o=z, s= and v= their size) or of a PNG (f=100,
// which says its own size).
struct KittyCommands {
  std::vector<KittyCommand> commands;
  std::size_t outside = 0;
  std::string error;
};
inline KittyCommands kitty_commands(std::string_view out) {
  KittyCommands got;
  auto fail = [&](std::string why) {
    if (got.error.empty()) got.error = std::move(why);
  };
  auto keys_of = [&](std::string_view control) {
    std::map<std::string, std::string> keys;
    while (!control.empty()) {
      std::size_t comma = control.find(',');
      std::string_view kv = control.substr(0, comma);
      std::size_t eq = kv.find('=');
      if (eq == std::string_view::npos) fail("a key without a value: " + std::string(kv));
      keys[std::string(kv.substr(0, eq))] = eq == std::string_view::npos ? "" : std::string(kv.substr(eq + 1));
      if (comma == std::string_view::npos) break;
      control.remove_prefix(comma + 1);
    }
    return keys;
  };
  auto pixels_of = [&](KittyCommand& c, const std::string& payload) {
    std::optional<std::string> packed = base64_decoded(payload);
    if (!packed) return fail("a payload that is not base64");
    std::string f = c.key("f");
    if (f == "100") {
      if (c.keys.count("o") != 0) return fail("a PNG compressed again");
      std::string error;
      picture::DecodedPng png = picture::decode_png(std::vector<std::uint8_t>(packed->begin(), packed->end()), error);
      if (!error.empty()) return fail("a PNG libpng cannot read: " + error);
      c.png = true;
      c.pixels.width = png.width, c.pixels.height = png.height;
      c.pixels.rgb = std::move(png.rgb);
      return;
    }
    if (f != "24" || c.key("o") != "z") return fail("pixels neither f=100 nor f=24,o=z: f=" + f);
    int w = c.number("s"), h = c.number("v");
    if (w <= 0 || h <= 0) return fail("raw pixels without their size");
    std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    std::optional<std::string> rows = inflated(*packed, bytes);
    if (!rows || rows->size() != bytes) return fail("raw pixels that do not inflate to s x v x 3 bytes");
    c.pixels = RgbImage(w, h);
    std::copy(rows->begin(), rows->end(), c.pixels.rgb.begin());
  };

  std::optional<KittyCommand> open;  // a command whose last chunk is yet to come
  std::string payload;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t start = out.find("\x1b_G", at);
    if (start == std::string_view::npos) start = out.size();
    got.outside += start - at;
    if (open && start != at) fail("bytes between the chunks of a command");
    if (start == out.size()) break;
    std::size_t end = out.find('\x1b', start + 3);
    if (end == std::string_view::npos || end + 1 >= out.size() || out[end + 1] != '\\') {
      fail("a graphics command not closed by ST");
      break;
    }
    std::string_view body = out.substr(start + 3, end - start - 3);
    at = end + 2;
    std::size_t semi = body.find(';');
    std::map<std::string, std::string> keys = keys_of(body.substr(0, semi));
    std::string_view data = semi == std::string_view::npos ? std::string_view() : body.substr(semi + 1);
    bool more = keys["m"] == "1";
    keys.erase("m");
    if (data.size() > 4096) fail("a chunk of more than 4096 bytes");
    if (more && data.size() % 4 != 0) fail("a chunk but the last whose size is not a multiple of 4");
    if (!open) {
      open = KittyCommand{};
      open->keys = keys;
      payload.clear();
    } else if (open->key("a") == "f" && keys != open->keys) {
      fail("a chunk of a frame edit that does not repeat its keys");
    }
    ++open->chunks;
    payload.append(data);
    if (more) continue;
    std::string a = open->key("a");
    if (a == "T" || a == "t" || a == "f") pixels_of(*open, payload);
    got.commands.push_back(std::move(*open));
    open.reset();
  }
  if (open) fail("the output ends inside a chunked command");
  return got;
}

// The images kitty holds after taking a terminal's output: an image
// transmitted and shown (a=T), a frame edit replacing a rectangle of its
// root frame (a=f,r=1,X=1), an image deleted with its data (a=d,d=I), the
// start's query (a=q) answered and nothing more.
class KittyScreen {
 public:
  void take(std::string_view out) {
    KittyCommands got = kitty_commands(out);
    outside_ += got.outside;
    fail(got.error);
    for (const KittyCommand& c : got.commands) apply(c);
  }

  const std::string& error() const { return error_; }
  // The image `id`, or nothing.
  const RgbImage* image(int id) const {
    auto it = images_.find(id);
    return it == images_.end() ? nullptr : &it->second;
  }
  int uploads() const { return uploads_; }
  int deletes() const { return deletes_; }
  int pngs() const { return pngs_; }  // uploads and edits whose pixels came as a PNG
  int chunks() const { return chunks_; }
  // The rectangles replaced by frame edits, in order.
  const std::vector<PixelRect>& edits() const { return edits_; }
  // The rectangles given pixels, in order: an upload's whole image, an
  // edit's rectangle.
  const std::vector<PixelRect>& sent() const { return sent_; }
  std::size_t outside() const { return outside_; }

 private:
  void fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  void apply(const KittyCommand& c) {
    std::string a = c.key("a");
    int id = c.number("i");
    chunks_ += c.chunks;
    if (c.png) ++pngs_;
    if (a == "q") return;
    if (a == "d") {
      if (c.key("d") != "I" && c.key("d") != "i") return fail("a delete of other than one image");
      if (c.key("d") == "I") images_.erase(id);
      ++deletes_;
      return;
    }
    if (a == "T") {
      images_[id] = c.pixels;
      ++uploads_;
      sent_.push_back(PixelRect{0, 0, c.pixels.width, c.pixels.height});
      return;
    }
    if (a != "f") return fail("an action not modelled: a=" + a);
    auto it = images_.find(id);
    if (it == images_.end()) return fail("a frame edit of an image not there");
    if (c.key("r") != "1" || c.key("X") != "1") return fail("a frame edit other than the root frame replaced");
    PixelRect r{c.number("x"), c.number("y"), c.pixels.width, c.pixels.height};
    RgbImage& image = it->second;
    if (r.x < 0 || r.y < 0 || r.right() > image.width || r.bottom() > image.height)
      return fail("a frame edit beyond its image");
    image.paste(c.pixels, r.x, r.y);
    edits_.push_back(r);
    sent_.push_back(r);
  }

  std::map<int, RgbImage> images_;
  int uploads_ = 0, deletes_ = 0, pngs_ = 0, chunks_ = 0;
  std::vector<PixelRect> edits_, sent_;
  std::size_t outside_ = 0;
  std::string error_;
};

// ---- Sixel: DCS P1 ; P2 ; P3 q raster colours sixels ST.

// What a sixel terminal (a VT340's 16 colour registers, or as many as
// given) shows of the rectangle `area` of its pixels, in cells of `cell`:
// each image drawn from the cell of the cursor, put by CUP (CSI row ; col H)
// before each image (where an image leaves the cursor differs between
// terminals); ED 2 (CSI 2 J) clears it. A colour is given in per cent and
// taken as xterm takes it, (p x 255 + 50) / 100. Images must keep to their
// raster size at aspect 1:1 and leave the pixels they do not give as they
// were (P2 = 1), and give a register's colour before using it.
class SixelScreen {
 public:
  SixelScreen(PixelSize cell, PixelRect area, int registers = 16)
      : cell_(cell),
        area_(area),
        registers_(registers),
        canvas_(area.width, area.height),
        drawn_(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height)) {}

  void take(std::string_view out) {
    for (std::size_t i = 0; i < out.size();) {
      if (out.compare(i, 2, "\x1b[") == 0) {
        i = csi(out, i + 2);
      } else if (out.compare(i, 2, "\x1bP") == 0) {
        i = image(out, i + 2);
      } else {
        ++i;
      }
    }
  }

  const std::string& error() const { return error_; }
  // The area as shown; black where nothing was drawn.
  const RgbImage& canvas() const { return canvas_; }
  // The pixels of the area that no image drew.
  long undrawn() const { return std::count(drawn_.begin(), drawn_.end(), false); }
  // The pixels images drew outside the area.
  long outside() const { return outside_; }
  // Each image's rectangle, from the cursor's cell and its raster size.
  const std::vector<PixelRect>& images() const { return images_; }
  // The most colour registers one image gave.
  int most_registers() const { return most_registers_; }

 private:
  void fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  static int number(std::string_view s, std::size_t& k) {
    int n = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') n = std::min(n * 10 + (s[k++] - '0'), 1'000'000);
    return n;
  }

  std::size_t csi(std::string_view out, std::size_t k) {
    std::size_t start = k;
    while (k < out.size() && !(out[k] >= 0x40 && out[k] <= 0x7E)) ++k;
    if (k >= out.size()) return k;
    std::string_view params = out.substr(start, k - start);
    if (out[k] == 'H') {
      std::size_t j = 0;
      int row = std::max(number(params, j), 1), col = 1;
      if (j < params.size() && params[j] == ';') {
        ++j;
        col = std::max(number(params, j), 1);
      }
      cursor_x_ = (col - 1) * cell_.width, cursor_y_ = (row - 1) * cell_.height;
      placed_ = true;
    } else if (out[k] == 'J' && params == "2") {
      std::fill(canvas_.rgb.begin(), canvas_.rgb.end(), std::uint8_t{0});
      std::fill(drawn_.begin(), drawn_.end(), false);
    }
    return k + 1;
  }

  std::size_t image(std::string_view out, std::size_t k) {
    std::size_t end = out.find('\x1b', k);
    if (end == std::string_view::npos || end + 1 >= out.size() || out[end + 1] != '\\') {
      fail("a sixel image not closed by ST");
      return out.size();
    }
    std::string_view s = out.substr(k, end - k);
    k = 0;
    number(s, k);  // P1, the aspect: the raster attributes give it
    int p2 = 0;
    if (k < s.size() && s[k] == ';') ++k, p2 = number(s, k);
    while (k < s.size() && s[k] != 'q') ++k;
    ++k;
    if (p2 != 1) fail("an image that paints its background (P2 not 1)");
    if (!placed_) fail("an image where the last one left the cursor");
    placed_ = false;
    PixelRect r{cursor_x_, cursor_y_, 0, 0};
    if (k < s.size() && s[k] == '"') {
      ++k;
      int pan = number(s, k);
      ++k;
      int pad = number(s, k);
      ++k;
      r.width = number(s, k);
      ++k;
      r.height = number(s, k);
      if (pan != pad) fail("raster attributes of an aspect other than 1:1");
    } else {
      fail("an image without its raster size");  // and P1's aspect, which they override
    }
    images_.push_back(r);

    std::vector<std::optional<std::array<std::uint8_t, 3>>> regs(static_cast<std::size_t>(registers_));
    int reg = -1, x = 0, y = 0, given = 0;
    auto put = [&](char sixel, int count) {
      if (sixel < 0x3F || sixel > 0x7E) return fail(std::string("a byte not a sixel: ") + sixel);
      if (reg < 0 || !regs[static_cast<std::size_t>(reg)]) return fail("a register used before its colour was given");
      for (int m = 0; m < count; ++m, ++x)
        for (int b = 0; b < 6; ++b) {
          if (((sixel - 0x3F) >> b & 1) == 0) continue;
          if (x >= r.width || y + b >= r.height) return fail("a sixel beyond the raster size");
          draw(r.x + x, r.y + y + b, *regs[static_cast<std::size_t>(reg)]);
        }
    };
    while (k < s.size()) {
      char c = s[k];
      if (c == '#') {
        ++k;
        reg = number(s, k);
        if (reg >= registers_) {
          fail("register " + std::to_string(reg) + " of a terminal of " + std::to_string(registers_));
          reg = -1;
        }
        if (k < s.size() && s[k] == ';') {
          ++k;
          if (number(s, k) != 2) fail("a colour other than RGB");
          std::array<std::uint8_t, 3> rgb{};
          for (std::uint8_t& v : rgb) {
            if (k >= s.size() || s[k++] != ';') fail("a colour cut short");
            int percent = number(s, k);
            if (percent > 100) fail("a colour component over 100 per cent");
            v = static_cast<std::uint8_t>((std::min(percent, 100) * 255 + 50) / 100);
          }
          if (reg >= 0) {
            regs[static_cast<std::size_t>(reg)] = rgb;
            given = std::max(given, reg + 1);
          }
        }
      } else if (c == '$') {
        x = 0, ++k;
      } else if (c == '-') {
        x = 0, y += 6, ++k;
      } else if (c == '!') {
        ++k;
        int n = number(s, k);
        if (n < 1 || k >= s.size()) fail("a repeat without its count or its sixel");
        if (k < s.size()) put(s[k++], n);
      } else {
        put(c, 1);
        ++k;
      }
    }
    most_registers_ = std::max(most_registers_, given);
    return end + 2;
  }

  void draw(int x, int y, const std::array<std::uint8_t, 3>& rgb) {
    int ax = x - area_.x, ay = y - area_.y;
    if (ax < 0 || ay < 0 || ax >= area_.width || ay >= area_.height) {
      ++outside_;
      return;
    }
    std::copy(rgb.begin(), rgb.end(), canvas_.at(ax, ay));
    drawn_[static_cast<std::size_t>(ay) * static_cast<std::size_t>(area_.width) + static_cast<std::size_t>(ax)] = true;
  }

  PixelSize cell_;
  PixelRect area_;
  int registers_;
  RgbImage canvas_;
  std::vector<bool> drawn_;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool placed_ = false;
  long outside_ = 0;
  std::vector<PixelRect> images_;
  int most_registers_ = 0;
  std::string error_;
};

}  // namespace platform::testing_support
