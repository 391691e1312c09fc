// The screen as the VGA picture (platform/picture/), in a terminal that shows
// pictures: at the largest whole scale that fits its text area, from the
// top-left cell, the terminal's own cursor hidden (the picture draws the
// VGA's). A frame sends only the rectangles whose pixels changed, by the
// terminal's protocol (kitty's graphics protocol, sixel), and none while the
// screen and its blink and cursor phases stand still.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/picture.h"
#include "platform/picture/shown_picture.h"
#include "platform/terminal/screen_painter.h"
#include "platform/terminal/terminal.h"

namespace platform::terminal {

// The largest scale the picture is shown at, whatever the terminal claims.
inline constexpr int kMaxPictureScale = 8;

// The largest whole scale at which the 720x400 picture fits `area`, at most
// kMaxPictureScale; 0 when it does not fit at all.
int picture_scale(PixelSize area);

// A rectangle of the terminal's pixels, the top-left cell's corner at 0,0.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The picture as the terminal shows it: each of its pixels a block of
// scale x scale.
struct ScaledPicture {
  const std::uint8_t* pixels;                    // 720x400, each the DAC register it shows
  const std::array<machine::Rgb, 256>* colours;  // the DAC as colours
  int scale = 1;
  int width() const { return picture::kWidth * scale; }
  int height() const { return picture::kHeight * scale; }
  std::uint8_t index(int x, int y) const {
    return pixels[static_cast<std::size_t>(y / scale) * picture::kWidth + static_cast<std::size_t>(x / scale)];
  }
  const machine::Rgb& colour(int x, int y) const { return (*colours)[index(x, y)]; }
};

// How one protocol puts the picture's pixels on the terminal.
class PictureProtocol {
 public:
  virtual ~PictureProtocol() = default;
  // Appends what shows the whole picture from the top-left cell, in place of
  // anything shown before.
  virtual void show_whole(const ScaledPicture& p, std::string& out) = 0;
  // Appends what replaces the rectangle `r` of the picture shown (one that
  // align() gave).
  virtual void replace(const ScaledPicture& p, PixelRect r, std::string& out) = 0;
  // Appends what takes the picture off the terminal (the cells come back).
  virtual void remove(std::string& out) = 0;
  // The rectangle, holding `r`, that replace() can send.
  virtual PixelRect align(PixelRect r) const { return r; }
  // The part of a text area of `area` pixels that the picture may take.
  virtual PixelSize room(PixelSize area) const { return area; }
};

class PicturePainter : public ScreenPainter {
 public:
  explicit PicturePainter(std::unique_ptr<PictureProtocol> protocol) : protocol_(std::move(protocol)) {}

  // The scale to show the picture at (picture_scale of the text area); 0
  // when it does not fit. A new scale repaints.
  void set_scale(int scale);
  int scale() const { return scale_; }
  // The part of the text area the protocol lets the picture take.
  PixelSize room(PixelSize area) const { return protocol_->room(area); }

  void paint(const machine::VgaText& vga, std::uint64_t now_us, std::string& out) override;
  void invalidate() override { whole_ = true; }
  std::optional<std::uint64_t> next_change_us(std::uint64_t now_us) const override;

  // Takes the picture off the terminal, for the cells.
  void remove(std::string& out);

  // The rectangles of the terminal's pixels that differ between two
  // pictures, looked for in the text rows `rows`: a rectangle for each text
  // row's band that changed, neighbouring bands joined where that adds
  // little.
  static std::vector<PixelRect> changed_rects(const std::uint8_t* before, const std::array<machine::Rgb, 256>& was,
                                              const std::uint8_t* after, const std::array<machine::Rgb, 256>& is,
                                              int scale, picture::Rows rows = {});

 private:
  std::unique_ptr<PictureProtocol> protocol_;
  int scale_ = 0;
  bool whole_ = true;  // the next paint sends the whole picture
  picture::ShownPicture shown_;
  std::vector<std::uint8_t> pixels_, next_;
  std::array<machine::Rgb, 256> colours_{}, next_colours_{};
};

}  // namespace platform::terminal
