#include "platform/picture/picture.h"

#include <algorithm>

#include "platform/picture/vga_font.h"

namespace platform::picture {

namespace {

constexpr int kLastLine = kCellHeight - 1;

// What one cell shows: its two DAC registers and, per scan line, which of
// the nine dots are foreground (bit 8 the leftmost).
struct CellLook {
  std::uint8_t fg = 0, bg = 0;
  std::array<std::uint16_t, kCellHeight> lines{};
};

// Nine dots from the glyph's eight: line-drawing codes C0h-DFh carry their
// eighth dot into the ninth so that box lines join; the rest leave it blank.
constexpr std::uint16_t nine_dots(std::uint8_t ch, std::uint8_t eight) {
  bool carries = ch >= 0xC0 && ch <= 0xDF;
  return static_cast<std::uint16_t>((eight << 1) | (carries ? (eight & 1) : 0));
}

CellLook look(const machine::VgaText& vga, int col, int row, BlinkPhase phase, CursorLines cursor) {
  const machine::Cell& cell = vga.at(col, row);
  CellLook out;
  int bg_colour = vga.blink_enabled ? (cell.attr >> 4) & 0x07 : cell.attr >> 4;
  out.fg = vga.dac_index(cell.attr & 0x0F);
  out.bg = vga.dac_index(bg_colour);
  bool hidden = vga.blink_enabled && (cell.attr & 0x80) && !phase.text_on;
  if (!hidden) {
    const Glyph& glyph = kVgaFont[cell.ch];
    for (int y = 0; y < kCellHeight; ++y)
      out.lines[static_cast<std::size_t>(y)] = nine_dots(cell.ch, glyph[static_cast<std::size_t>(y)]);
  }
  // The cursor is drawn over the cell, in its foreground, whatever the blink.
  if (phase.cursor_on && vga.cursor_visible() && col == vga.cursor_col() && row == vga.cursor_row())
    for (int y = cursor.first; y <= cursor.last; ++y) out.lines[static_cast<std::size_t>(y)] = 0x1FF;
  return out;
}

// Calls put(pixel_row_start, x, dac_register) for every pixel of the text
// rows `rows`, cell by cell.
template <typename Put>
void draw(const machine::VgaText& vga, std::uint64_t frame, std::uint8_t* pixels, std::size_t stride, Rows rows,
          Put put) {
  BlinkPhase phase = blink_phase(frame);
  CursorLines cursor = cursor_lines(vga.cursor_shape);
  for (int row = std::max(rows.first, 0); row < std::min(rows.end, machine::kRows); ++row) {
    for (int col = 0; col < machine::kColumns; ++col) {
      CellLook cell = look(vga, col, row, phase, cursor);
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* line = pixels + static_cast<std::size_t>(row * kCellHeight + y) * stride;
        std::uint16_t dots = cell.lines[static_cast<std::size_t>(y)];
        for (int x = 0; x < kCellWidth; ++x) put(line, col * kCellWidth + x, (dots & (0x100 >> x)) ? cell.fg : cell.bg);
      }
    }
  }
}

}  // namespace

std::array<machine::Rgb, 256> dac_colours(const machine::VgaText& vga) {
  std::array<machine::Rgb, 256> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = to_rgb(vga.dac[i]);
  return out;
}

CursorLines cursor_lines(std::uint16_t shape) {
  int first = (shape >> 8) & 0x1F;
  int last = shape & 0x1F;
  // The emulation reads a shape given for the CGA's 8-line cell and scales it
  // to the 16-line cell, as the IBM VGA BIOS does for text modes.
  if (last < first) {
    if (last != 0) {  // a wrapped shape: from its end line to the cell's foot
      first = last;
      last = kLastLine;
    }
  } else if (last > 3) {
    if (first + 2 < last) {  // a tall shape: from the top, or the lower half
      if (first > 2) first = (kLastLine + 1) / 2;
      last = kLastLine;
    } else {  // a thin shape: kept as thick, just above the cell's last line
      first = first - last + kLastLine - 1;
      last = kLastLine - 1;
    }
  }
  // The CRTC shows the lines from first to last that fall in the cell.
  if (last > kLastLine) last = kLastLine;
  return CursorLines{first, last};
}

bool phase_change_shows(const machine::VgaText& vga, std::uint64_t frame_a, std::uint64_t frame_b) {
  BlinkPhase a = blink_phase(frame_a), b = blink_phase(frame_b);
  if (a.cursor_on != b.cursor_on && vga.cursor_visible()) {
    CursorLines lines = cursor_lines(vga.cursor_shape);
    if (lines.first <= lines.last) return true;
  }
  return a.text_on != b.text_on && vga.blink_enabled &&
         machine::any_attribute_bit7(vga.stored_cells().data(), vga.stored_cells().size());
}

Rows rows_that_differ(const machine::VgaText& was, std::uint64_t was_frame, const machine::VgaText& now,
                      std::uint64_t now_frame) {
  if (was == now && !phase_change_shows(now, was_frame, now_frame)) return {0, 0};
  // Whatever differs beside the cells and the cursor's shape (a palette or
  // DAC write, the blink mode, the cursor's place) is redrawn on every row.
  machine::VgaText rest = now;
  rest.copy_cells_from(was);
  rest.cursor_shape = was.cursor_shape;
  if (rest != was) return {};
  Rows rows{machine::kRows, 0};
  auto add = [&rows](int row) {
    rows.first = std::min(rows.first, row);
    rows.end = std::max(rows.end, row + 1);
  };
  BlinkPhase a = blink_phase(was_frame), b = blink_phase(now_frame);
  bool text_turned = a.text_on != b.text_on && now.blink_enabled;
  for (int row = 0; row < machine::kRows; ++row) {
    const machine::Cell* first = now.row(row);
    if (!machine::same_cells(first, was.row(row), machine::kColumns) ||
        (text_turned && machine::any_attribute_bit7(first, machine::kColumns)))
      add(row);
  }
  auto cursor_shows = [](const machine::VgaText& v) {
    CursorLines lines = cursor_lines(v.cursor_shape);
    return v.cursor_visible() && lines.first <= lines.last;
  };
  bool cursor_turned = was.cursor_shape != now.cursor_shape || a.cursor_on != b.cursor_on;
  if (cursor_turned && (cursor_shows(was) || cursor_shows(now))) add(now.cursor_row());
  return rows;
}

std::optional<std::uint64_t> next_phase_change(const machine::VgaText& vga, std::uint64_t frame) {
  // The cursor turns every 8 frames, text every 16, both on multiples of 8.
  for (std::uint64_t period : {kCursorBlinkFrames, kTextBlinkFrames}) {
    std::uint64_t turn = (frame / period + 1) * period;
    if (phase_change_shows(vga, frame, turn)) return turn;
  }
  return std::nullopt;
}

void render_indexed(const machine::VgaText& vga, std::uint64_t frame, std::uint8_t* pixels, std::size_t stride,
                    Rows rows) {
  draw(vga, frame, pixels, stride, rows, [](std::uint8_t* line, int x, std::uint8_t dac) { line[x] = dac; });
}

void render(const machine::VgaText& vga, std::uint64_t frame, std::uint8_t* pixels, std::size_t stride,
            PixelFormat format, Rows rows) {
  std::array<machine::Rgb, 256> colours = dac_colours(vga);
  if (format == PixelFormat::kRgb) {
    draw(vga, frame, pixels, stride, rows, [&](std::uint8_t* line, int x, std::uint8_t dac) {
      const machine::Rgb& c = colours[dac];
      std::uint8_t* p = line + x * 3;
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    });
  } else {
    draw(vga, frame, pixels, stride, rows, [&](std::uint8_t* line, int x, std::uint8_t dac) {
      const machine::Rgb& c = colours[dac];
      std::uint8_t* p = line + x * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0xFF;
    });
  }
}

std::vector<std::uint8_t> render_rgb(const machine::VgaText& vga, std::uint64_t frame) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 3);
  render(vga, frame, out.data(), static_cast<std::size_t>(kWidth) * 3, PixelFormat::kRgb);
  return out;
}

IndexedPicture indexed_picture(const machine::VgaText& vga, std::uint64_t frame) {
  IndexedPicture out;
  out.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
  render_indexed(vga, frame, out.pixels.data(), kWidth);
  // DAC registers to palette entries; registers that hold the same colour
  // share an entry.
  std::array<machine::Rgb, 256> colours = dac_colours(vga);
  std::array<int, 256> entry;
  entry.fill(-1);
  for (std::uint8_t& p : out.pixels) {
    if (entry[p] < 0) {
      std::size_t same = 0;
      while (same < out.palette.size() && !(out.palette[same] == colours[p])) ++same;
      if (same == out.palette.size()) out.palette.push_back(colours[p]);
      entry[p] = static_cast<int>(same);
    }
    p = static_cast<std::uint8_t>(entry[p]);
  }
  return out;
}

bool IndexedPicture::looks_like(const IndexedPicture& other) const {
  if (pixels.size() != other.pixels.size()) return false;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (!(colour(i) == other.colour(i))) return false;
  return true;
}

}  // namespace platform::picture
