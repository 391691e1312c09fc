// An APNG read back and played as a browser plays it: every chunk's CRC
// checked, each frame's rows inflated (filter type 0, as ours are written)
// and drawn over the canvas (its transparent colour showing what was there
// when it blends over), then disposed of as it asks (left, put back as it
// was, or cleared), with its delay. Independent of the writer: only zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/picture/gif_reader.h"

namespace picture_testing {

// Walks a PNG's chunks in file order, checks each CRC and builds full-canvas RGB frames in the
// same form the GIF reader gives, so the two can be compared field by field. Compressed bytes
// gather in one string across IDAT and fdAT chunks, and the frame is drawn only when the next fcTL
// or IEND shows that its data is complete. The canvas carries over from frame to frame, so the
// order of drawing, recording and disposal matters. The count announced by acTL is kept beside the
// frames and not compared with them here.
struct PlayedApng : PlayedGif {
  std::uint32_t frames_said = 0;  // acTL's count
};

// The APNG played, or nothing (with `why`) when it is not a well-formed one.
inline std::optional<PlayedApng> read_apng(const std::vector<std::uint8_t>& bytes, std::string& why) {
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  auto u16 = [&](std::size_t at) { return static_cast<int>(bytes[at]) << 8 | bytes[at + 1]; };
  static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
    why = "no PNG signature";
    return std::nullopt;
  }
  PlayedApng out;
  // Without a tRNS chunk the key stays at -1, which no byte equals, so no pixel counts as
  // transparent.
  int width = 0, height = 0, key[3] = {-1, -1, -1};
  std::vector<std::uint8_t> canvas;
  struct Control {
    int w, h, x, y, delay, dispose, blend;
  };
  std::optional<Control> control;
  std::string data;
  std::uint32_t sequence = 0;
  auto draw = [&]() -> bool {
    // The first fcTL arrives with no frame pending, so there is nothing to draw yet.
    if (!control) return true;
    const Control c = *control;
    // Each row is one filter byte and three bytes a pixel: a frame 2 wide and 3 high needs 3 * (1
    // + 6) = 21 bytes.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(c.h) * (1 + static_cast<std::size_t>(c.w) * 3));
    uLongf size = static_cast<uLongf>(rows.size());
    // zlib sets size to what it really wrote, so a stream that ends short is caught too. The
    // rectangle is checked here, before any pixel is written to the canvas.
    if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()) != Z_OK ||
        size != rows.size() || c.x + c.w > width || c.y + c.h > height) {
      why = "a frame's pixels do not inflate to its rectangle";
      return false;
    }
    const std::vector<std::uint8_t> before = canvas;
    for (int y = 0; y < c.h; ++y) {
      const std::uint8_t* row = &rows[static_cast<std::size_t>(y) * (1 + static_cast<std::size_t>(c.w) * 3)];
      if (row[0] != 0) {
        why = "a filter other than none";
        return false;
      }
      for (int x = 0; x < c.w; ++x) {
        const std::uint8_t* p = row + 1 + x * 3;
        bool clear = p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
        if (clear && c.blend == 1) continue;  // over: what is there shows through
        // The canvas has no alpha, so a transparent pixel that replaces what is there could not be
        // recorded.
        if (clear) {
          why = "a transparent pixel put in place";
          return false;
        }
        std::copy_n(p, 3, &canvas[(static_cast<std::size_t>(c.y + y) * width + c.x + x) * 3]);
      }
    }
    // Recorded before disposal, which only affects what the next frame is drawn over.
    out.frames.push_back(canvas);
    out.delays.push_back(c.delay);
    out.disposals.push_back(c.dispose);
    out.areas.push_back(c.w * c.h);
    if (c.dispose == 2) canvas = before;
    if (c.dispose == 1)
      for (int y = 0; y < c.h; ++y)
        std::fill_n(&canvas[(static_cast<std::size_t>(c.y + y) * width + c.x) * 3], c.w * 3, 0);
    data.clear();
    return true;
  };
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = u32(at);
    if (at + 12 + length > bytes.size()) break;
    const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const std::size_t body = at + 8;
    // The CRC covers the type and the body but not the length field, hence the start at at + 4 and
    // the four extra bytes.
    if (crc32(0, bytes.data() + at + 4, length + 4) != u32(body + length)) {
      why = "a bad CRC in " + type;
      return std::nullopt;
    }
    if (type == "IHDR") {
      width = static_cast<int>(u32(body)), height = static_cast<int>(u32(body + 4));
      if (bytes[body + 8] != 8 || bytes[body + 9] != 2) {
        why = "not 8-bit RGB";
        return std::nullopt;
      }
      canvas.assign(static_cast<std::size_t>(width) * height * 3, 0);
    } else if (type == "tRNS") {
      for (int i = 0; i < 3; ++i) key[i] = u16(body + 2 * i);
    } else if (type == "acTL") {
      out.frames_said = u32(body);
      out.loops = u32(body + 4) == 0;
    } else if (type == "fcTL" || type == "IEND") {
      // Must run before control is replaced below: the gathered data belongs to the earlier fcTL.
      if (!draw()) return std::nullopt;
      if (type == "IEND") break;
      // fcTL and fdAT share one counter: fcTL 0, IDAT, fcTL 1, fdAT 2.
      if (u32(body) != sequence++) {
        why = "fcTL out of sequence";
        return std::nullopt;
      }
      int num = u16(body + 20), den = u16(body + 22);
      // The delay becomes hundredths of a second, as in a GIF, rounded down: 30/1000 gives 3. A
      // zero denominator means the numerator is already in hundredths.
      control = Control{static_cast<int>(u32(body + 4)),
                        static_cast<int>(u32(body + 8)),
                        static_cast<int>(u32(body + 12)),
                        static_cast<int>(u32(body + 16)),
                        den == 0 ? num : num * 100 / den,
                        bytes[body + 24],
                        bytes[body + 25]};
    } else if (type == "IDAT") {
      data.append(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                  bytes.begin() + static_cast<std::ptrdiff_t>(body + length));
    } else if (type == "fdAT") {
      if (u32(body) != sequence++) {
        why = "fdAT out of sequence";
        return std::nullopt;
      }
      // Skips the four-byte sequence number, which is not part of the zlib stream.
      data.append(bytes.begin() + static_cast<std::ptrdiff_t>(body + 4),
                  bytes.begin() + static_cast<std::ptrdiff_t>(body + length));
    }
    at = body + length + 4;
  }
  return out;
}

}  // namespace picture_testing
