/*
 * Draws the cells in the blink phase that now_us falls in, and names the next blink turn only
 * while the renderer has blinking cells.
 */
#include "platform/terminal/screen_painter.h"

#include "platform/display/frame_pacer.h"

namespace platform::terminal {

void CellPainter::paint(const machine::VgaText& vga, std::uint64_t now_us, std::string& out) {
  renderer_.render(vga, display::blink_on_at(now_us), out);
}

std::optional<std::uint64_t> CellPainter::next_change_us(std::uint64_t now_us) const {
  if (!renderer_.has_blinking_cells()) return std::nullopt;
  return display::next_text_blink_turn(now_us);
}

}  // namespace platform::terminal
