/*
 * Chooses how pictures can be sent to the terminal and derives its cell and text area in pixels
 * from whichever sizes are known. The area depends on the cell: without a plausible cell, both
 * come back empty.
 */
#include "platform/terminal/display_choice.h"

#include <algorithm>

namespace platform::terminal {

namespace {

bool plausible_cell(PixelSize cell) {
  return cell.known() && cell.width <= kMaxCellPixels && cell.height <= kMaxCellPixels;
}

}  // namespace

PictureKind picture_kind(const TerminalAbilities& abilities, bool pictures_allowed) {
  if (!pictures_allowed || !abilities.answered) return PictureKind::none;
  if (abilities.kitty_graphics) return PictureKind::kitty;
  return abilities.sixel ? PictureKind::sixel : PictureKind::none;
}

PixelSize TerminalSize::cell() const {
  PixelSize cell = reported_cell;
  if (!cell.known()) {
    PixelSize area = system.known() ? system : reported_area;
    // The max keeps a zero column or row count from dividing by zero. Division drops the
    // remainder: 805 pixels over 80 columns gives 10.
    cell = PixelSize{area.width / std::max(columns, 1), area.height / std::max(rows, 1)};
  }
  return plausible_cell(cell) ? cell : PixelSize{};
}

PixelSize TerminalSize::text_area() const {
  PixelSize c = cell();
  if (!c.known()) return {};
  if (system.known()) return system;
  if (reported_cell.known()) return PixelSize{c.width * columns, c.height * rows};
  return reported_area;
}

}  // namespace platform::terminal
