#include "platform/terminal/kitty_graphics.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/picture/deflated_rows.h"
#include "platform/picture/png_image.h"
#include "platform/terminal/append_number.h"
#include "platform/terminal/sequences.h"

namespace platform::terminal {

namespace {

// Base64 payload bytes per escape code, at most, as the protocol asks.
constexpr std::size_t kChunk = 4096;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_base64(std::string_view bytes, std::string& out) {
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    auto v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) << 16 |
                                        static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                        static_cast<std::uint8_t>(bytes[i + 2]));
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 0x3F];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]) << 16);
  if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1]) << 8);
  out += kBase64[(v >> 18) & 0x3F];
  out += kBase64[(v >> 12) & 0x3F];
  out += rest == 2 ? kBase64[(v >> 6) & 0x3F] : '=';
  out += '=';
}

// The rectangle's pixels as RGB rows, compressed with zlib.
std::string compressed_rgb(const ScaledPicture& p, PixelRect r) {
  return picture::deflated_rows(r.height, static_cast<std::size_t>(r.width) * 3, Z_BEST_SPEED,
                                [&](int y, std::string& row) {
                                  for (int x = 0; x < r.width; ++x) {
                                    const machine::Rgb& c = p.colour(r.x + x, r.y + y);
                                    row[static_cast<std::size_t>(x) * 3] = static_cast<char>(c.r);
                                    row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(c.g);
                                    row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(c.b);
                                  }
                                });
}

// The rectangle as an indexed PNG (the snaps' encoder): its palette the
// colours it shows, in order of first use, whichever DAC registers show them.
std::vector<std::uint8_t> png_of(const ScaledPicture& p, PixelRect r) {
  std::array<std::int16_t, 256> slot;
  slot.fill(-1);
  std::vector<machine::Rgb> palette;
  const int s = p.scale;
  for (int sy = r.y / s; sy * s < r.bottom(); ++sy)
    for (int sx = r.x / s; sx * s < r.right(); ++sx) {
      const std::uint8_t reg = p.pixels[static_cast<std::size_t>(sy) * picture::kWidth + static_cast<std::size_t>(sx)];
      if (slot[reg] >= 0) continue;
      const machine::Rgb& c = (*p.colours)[reg];
      auto same = std::find(palette.begin(), palette.end(), c);
      slot[reg] = static_cast<std::int16_t>(same - palette.begin());
      if (same == palette.end()) palette.push_back(c);
    }
  picture::IndexedRows image{r.width, r.height, std::move(palette), [&](int y, std::uint8_t* out) {
                               const std::uint8_t* src =
                                   p.pixels + static_cast<std::size_t>((r.y + y) / s) * picture::kWidth;
                               for (int x = 0; x < r.width; ++x)
                                 out[x] = static_cast<std::uint8_t>(slot[src[(r.x + x) / s]]);
                             }};
  std::string error;
  return picture::encode_png(image, error);  // empty when libpng fails: the raw pixels go
}

// What carries the rectangle's pixels: a PNG, or the raw RGB rows deflated
// where they come out smaller (a rectangle of a few cells, whose PNG is
// mostly its chunks' headers and palette) or libpng fails.
struct Pixels {
  bool png = false;
  std::string bytes;
};
Pixels pixels_of(const ScaledPicture& p, PixelRect r) {
  // Beyond this many pixels the PNG's headers are lost in the rows, 4 bits a
  // pixel against 24, and the raw rows are not worth deflating to see.
  constexpr long kRawMayWin = 16 * 1024;
  std::vector<std::uint8_t> png = png_of(p, r);
  if (!png.empty() && static_cast<long>(r.width) * r.height > kRawMayWin)
    return Pixels{true, std::string(png.begin(), png.end())};
  std::string raw = compressed_rgb(p, r);
  if (png.empty() || raw.size() < png.size()) return Pixels{false, std::move(raw)};
  return Pixels{true, std::string(png.begin(), png.end())};
}

// The keys that say how the pixels are given: a PNG carries its own size.
void append_format(const Pixels& px, PixelRect r, std::string& keys) {
  if (px.png) {
    keys += ",f=100";
    return;
  }
  keys += ",f=24,o=z,s=";
  append_number(keys, r.width);
  keys += ",v=";
  append_number(keys, r.height);
}

// One command with its payload, cut into chunks; `more` is what each chunk
// after the first repeats of the keys (a=f for a frame's data).
void append_command(std::string_view keys, std::string_view more, const std::string& payload, std::string& out) {
  std::string encoded;
  append_base64(payload, encoded);
  std::size_t at = 0;
  bool first = true;
  do {
    std::size_t n = std::min(kChunk, encoded.size() - at);
    bool last = at + n == encoded.size();
    out += seq::kGraphicsStart;
    out += first ? keys : more;
    out += last ? "m=0;" : "m=1;";
    out.append(encoded, at, n);
    out += seq::kSt;
    at += n;
    first = false;
  } while (at < encoded.size());
}

void append_id(std::string& out) {
  out += "i=";
  append_number(out, kKittyImageId);
}

}  // namespace

void KittyGraphics::show_whole(const ScaledPicture& p, std::string& out) {
  remove(out);
  out += seq::kCursorHome;
  const PixelRect whole{0, 0, p.width(), p.height()};
  Pixels px = pixels_of(p, whole);
  std::string keys = "a=T,";
  append_id(keys);
  append_format(px, whole, keys);
  keys += ",C=1,q=1,";  // the cursor stays; errors only are answered
  append_command(keys, "q=1,", px.bytes, out);
}

void KittyGraphics::replace(const ScaledPicture& p, PixelRect r, std::string& out) {
  // The root frame edited in place, its pixels replaced (X=1), not blended.
  Pixels px = pixels_of(p, r);
  std::string keys = "a=f,r=1,";
  append_id(keys);
  append_format(px, r, keys);
  keys += ",X=1,x=";
  append_number(keys, r.x);
  keys += ",y=";
  append_number(keys, r.y);
  keys += ",q=1,";
  // Every chunk repeats the keys: the protocol asks only for a=f, but kitty
  // before 0.27 takes the frame, place and mode of a frame's data from its
  // last chunk; later versions read them from the first.
  append_command(keys, keys, px.bytes, out);
}

void KittyGraphics::remove(std::string& out) {
  out += seq::kGraphicsStart;
  out += "a=d,d=I,";
  append_id(out);
  out += ",q=2";
  out += seq::kSt;
}

bool is_kitty_image_error(const std::string& report_text) {
  std::string ours = "i=" + std::to_string(kKittyImageId) + ";";
  return report_text.starts_with(ours) && report_text.substr(ours.size()) != "OK";
}

}  // namespace platform::terminal
