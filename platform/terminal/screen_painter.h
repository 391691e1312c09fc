// How the screen becomes the terminal's bytes, one frame at a time: as cells
// (the renderer), or as the VGA picture itself where the terminal shows
// pictures (picture_painter.h). The host decides when a frame goes; a painter
// only says what it sends, and when the screen it painted would next look
// different by itself (a blink, the cursor's turn).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/vga.h"
#include "platform/terminal/renderer.h"

namespace platform::terminal {

class ScreenPainter {
 public:
  virtual ~ScreenPainter() = default;
  // Appends what makes the terminal show `vga` as it looks at `now_us`;
  // nothing when the terminal shows that already.
  virtual void paint(const machine::VgaText& vga, std::uint64_t now_us, std::string& out) = 0;
  // The terminal lost what it showed: the next paint sends everything.
  virtual void invalidate() = 0;
  // When what was painted last changes by itself, if it does.
  virtual std::optional<std::uint64_t> next_change_us(std::uint64_t now_us) const = 0;
};

// The screen as cells of text, through the renderer.
class CellPainter : public ScreenPainter {
 public:
  explicit CellPainter(ColourDepth depth) : renderer_(depth) {}
  void paint(const machine::VgaText& vga, std::uint64_t now_us, std::string& out) override;
  void invalidate() override { renderer_.invalidate(); }
  std::optional<std::uint64_t> next_change_us(std::uint64_t now_us) const override;
  // The terminal's width, which decides how a row's trailing blanks go.
  void set_terminal_columns(int columns) { renderer_.set_terminal_columns(columns); }
  // The terminal's character set.
  void set_charset(const TerminalCharset& charset) { renderer_.set_charset(charset); }

 private:
  Renderer renderer_;
};

}  // namespace platform::terminal
