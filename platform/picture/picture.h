// The picture the VGA makes of text mode 03h: 720x400 pixels, 80x25 cells of
// 9x16 dots, computed from the VGA state alone (cells, attribute-controller
// palette, DAC, blink, cursor) and the number of the display frame, which
// sets the blink and cursor phases. PNG snaps, GIF recordings, the window and
// the web canvas all draw this one picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/refresh.h"
#include "platform/machine/vga.h"

namespace platform::picture {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kWidth = machine::kColumns * kCellWidth;  // 720
inline constexpr int kHeight = machine::kRows * kCellHeight;   // 400

// The frame numbers and blink phases of the machine's refresh, under the
// picture's own names.
using machine::blink_phase;
using machine::BlinkPhase;
using machine::frame_at;
using machine::frame_start;
using machine::kCursorBlinkFrames;
using machine::kTextBlinkFrames;

// The 256 DAC registers as the colours a picture shows.
std::array<machine::Rgb, 256> dac_colours(const machine::VgaText& vga);

// The hardware cursor's first and last scan line in the 16-line cell, from
// the shape the BIOS keeps (AH=01h's CX) as the VGA's cursor emulation turns
// it: 0607h shows lines 0Dh-0Eh, 0007h the whole cell. `first > last` when no
// line is shown.
struct CursorLines {
  int first = 0, last = -1;
};
CursorLines cursor_lines(std::uint16_t shape);

// Whether the same VGA state looks different at these two frames: only when
// a blinking cell or the visible cursor is on the screen and its phase moved.
bool phase_change_shows(const machine::VgaText& vga, std::uint64_t frame_a, std::uint64_t frame_b);
// The first frame after `frame` at which the same state looks different (a
// turn of the cursor's phase or of the text's), or nothing when nothing on
// the screen blinks: when a display showing a still screen must next draw.
std::optional<std::uint64_t> next_phase_change(const machine::VgaText& vga, std::uint64_t frame);

// next_phase_change of the picture a display keeps showing, found once when
// it is drawn: finding it scans the screen, and an idle display asks at
// every wake. Once that turn has come and gone unseen (a late wake that
// finds the phase back as it was), it is found afresh.
class PhaseTurn {
 public:
  void drawn(const machine::VgaText& vga, std::uint64_t frame) { turn_ = next_phase_change(vga, frame); }
  // The turn after `frame` of `vga`, the picture as drawn.
  std::optional<std::uint64_t> after(const machine::VgaText& vga, std::uint64_t frame) const {
    return turn_ && *turn_ <= frame ? next_phase_change(vga, frame) : turn_;
  }

 private:
  std::optional<std::uint64_t> turn_;
};

// A run of text rows, `first` up to (not including) `end`; empty when
// first >= end.
struct Rows {
  int first = 0, end = machine::kRows;
  bool empty() const { return first >= end; }
  friend bool operator==(const Rows&, const Rows&) = default;
};

// The rows whose pixels can differ between the picture of `was` at frame
// `was_frame` and that of `now` at `now_frame`: the rows of cells that
// changed, of blinking cells whose phase turned, of the cursor when it
// changed shape or turned; every row when anything else differs (a palette
// or DAC write, the blink mode, the cursor's place). A display that keeps
// its last picture redraws only these.
Rows rows_that_differ(const machine::VgaText& was, std::uint64_t was_frame, const machine::VgaText& now,
                      std::uint64_t now_frame);

// Each pixel as the DAC register it shows, one byte a pixel, rows `stride`
// bytes apart: the form for indexed PNG and GIF, with dac_colours as palette;
// only the text rows `rows`, the pixels of the others left as they are.
void render_indexed(const machine::VgaText& vga, std::uint64_t frame, std::uint8_t* pixels, std::size_t stride,
                    Rows rows = {});

// Each pixel as bytes R, G, B (kRgb) or R, G, B, 255 (kRgba: a canvas's
// ImageData, SDL's RGBA32), rows `stride` bytes apart; only the text rows
// `rows`, the pixels of the others left as they are.
enum class PixelFormat { kRgb, kRgba };
void render(const machine::VgaText& vga, std::uint64_t frame, std::uint8_t* pixels, std::size_t stride,
            PixelFormat format, Rows rows = {});

// The whole picture, packed RGB rows.
std::vector<std::uint8_t> render_rgb(const machine::VgaText& vga, std::uint64_t frame);

// The picture with its colours gathered into a palette of those it shows (in
// text mode at most 16), in order of first use: the form PNG and GIF store.
// The VGA's is always kWidth x kHeight; the PNG and GIF writers take any
// size (their fuzz targets write small ones).
struct IndexedPicture {
  std::vector<std::uint8_t> pixels;  // width x height, packed rows
  std::vector<machine::Rgb> palette;
  int width = kWidth, height = kHeight;
  machine::Rgb colour(std::size_t pixel) const { return palette[pixels[pixel]]; }
  // The same colours at every pixel, however the palettes are ordered.
  bool looks_like(const IndexedPicture& other) const;
};
IndexedPicture indexed_picture(const machine::VgaText& vga, std::uint64_t frame);

}  // namespace platform::picture
