// Sixel (xterm as a VT340, foot, mlterm, WezTerm, Konsole, Windows
// Terminal): the picture as images of at most 16 colour registers, which is
// all a text screen shows, drawn at the cursor's cell. A changed rectangle is
// widened to the terminal's cells it starts in, so that it can be drawn
// where it belongs. A sixel colour is given in per cent of each component:
// a terminal's 8-bit colour comes back within about 1.3 levels of the VGA's.
#pragma once

#include <string>

#include "platform/terminal/picture_painter.h"
#include "platform/terminal/terminal.h"

namespace platform::terminal {

class SixelGraphics : public PictureProtocol {
 public:
  // `cell`: a terminal cell in pixels, where images are drawn from.
  explicit SixelGraphics(PixelSize cell) : cell_(cell) {}
  void set_cell(PixelSize cell) { cell_ = cell; }

  void show_whole(const ScaledPicture& p, std::string& out) override;
  void replace(const ScaledPicture& p, PixelRect r, std::string& out) override;
  void remove(std::string& out) override;
  PixelRect align(PixelRect r) const override;
  // An image that reaches the last row scrolls the screen once drawn (the
  // cursor goes below it): the picture keeps that row free.
  PixelSize room(PixelSize area) const override { return PixelSize{area.width, area.height - cell_.height}; }

 private:
  PixelSize cell_;
};

// An 8-bit colour component in per cent, as sixel gives it, and back as a
// terminal takes it.
constexpr int sixel_percent(int v8) { return (v8 * 100 + 127) / 255; }
constexpr int from_sixel_percent(int percent) { return (percent * 255 + 50) / 100; }

}  // namespace platform::terminal
