#include "platform/terminal/picture_painter.h"

#include <algorithm>

#include "platform/terminal/sequences.h"

namespace platform::terminal {

namespace {

using picture::kCellHeight;
using picture::kHeight;
using picture::kWidth;

}  // namespace

int picture_scale(PixelSize area) {
  if (!area.known()) return 0;
  return std::min({area.width / kWidth, area.height / kHeight, kMaxPictureScale});
}

void PicturePainter::set_scale(int scale) {
  if (scale != scale_) whole_ = true;
  scale_ = scale;
}

std::vector<PixelRect> PicturePainter::changed_rects(const std::uint8_t* before,
                                                     const std::array<machine::Rgb, 256>& was,
                                                     const std::uint8_t* after, const std::array<machine::Rgb, 256>& is,
                                                     int scale, picture::Rows rows) {
  std::vector<PixelRect> rects;
  for (int band = rows.first * kCellHeight; band < rows.end * kCellHeight; band += kCellHeight) {
    int x0 = kWidth, x1 = 0, y0 = kHeight, y1 = 0;
    for (int y = band; y < band + kCellHeight; ++y) {
      std::size_t row = static_cast<std::size_t>(y) * kWidth;
      for (int x = 0; x < kWidth; ++x) {
        std::size_t i = row + static_cast<std::size_t>(x);
        if (was[before[i]] == is[after[i]]) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y), y1 = y + 1;
      }
    }
    if (x1 <= x0) continue;
    PixelRect r{x0 * scale, y0 * scale, (x1 - x0) * scale, (y1 - y0) * scale};
    if (!rects.empty()) {
      // The band below the last one joins it when the two together cover
      // little more than each alone: one image costs less than two.
      PixelRect& last = rects.back();
      int left = std::min(last.x, r.x), right = std::max(last.right(), r.right());
      PixelRect joined{left, last.y, right - left, r.bottom() - last.y};
      long apart = static_cast<long>(last.width) * last.height + static_cast<long>(r.width) * r.height;
      if (last.bottom() >= r.y - kCellHeight * scale &&
          static_cast<long>(joined.width) * joined.height <= apart + apart / 4) {
        last = joined;
        continue;
      }
    }
    rects.push_back(r);
  }
  return rects;
}

void PicturePainter::paint(const machine::VgaText& vga, std::uint64_t now_us, std::string& out) {
  if (scale_ == 0) return;
  std::uint64_t frame = picture::frame_at(now_us);
  // Most frames of a program waiting for a key change nothing: a compare of
  // the VGA state, no picture drawn.
  picture::Rows rows = shown_.rows_to_draw(vga, frame);
  if (!whole_ && rows.empty()) return;
  constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;
  next_colours_ = picture::dac_colours(vga);
  ScaledPicture p{pixels_.data(), &next_colours_, scale_};
  if (whole_ || pixels_.size() != kPixels) {
    pixels_.resize(kPixels);
    next_.resize(kPixels);
    picture::render_indexed(vga, frame, pixels_.data(), kWidth);
    p.pixels = pixels_.data();
    out += seq::kHideCursor;  // the picture draws the VGA's own cursor
    protocol_->show_whole(p, out);
    whole_ = false;
  } else {
    // Only the text rows that may have changed are drawn again and looked
    // through: the clock's second costs one row, not the screen.
    picture::render_indexed(vga, frame, next_.data(), kWidth, rows);
    std::vector<PixelRect> rects = changed_rects(pixels_.data(), colours_, next_.data(), next_colours_, scale_, rows);
    auto band = [](int row) { return static_cast<std::ptrdiff_t>(row) * kCellHeight * kWidth; };
    if (!rows.empty())
      std::copy(next_.begin() + band(rows.first), next_.begin() + band(rows.end), pixels_.begin() + band(rows.first));
    for (PixelRect r : rects) protocol_->replace(p, protocol_->align(r), out);
  }
  colours_ = next_colours_;
  shown_.drawn(vga, frame);
}

std::optional<std::uint64_t> PicturePainter::next_change_us(std::uint64_t now_us) const {
  return shown_.next_turn_us(now_us);
}

void PicturePainter::remove(std::string& out) {
  protocol_->remove(out);
  whole_ = true;
}

}  // namespace platform::terminal
