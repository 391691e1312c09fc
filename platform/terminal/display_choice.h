// How the screen is shown on a terminal, from what it said of itself at
// start and what is known of its size now: by which picture protocol, if
// any, and the sizes in pixels the picture's scale is reckoned from. The
// host asks again whenever the size or an answer changes.
#pragma once

#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_probe.h"

namespace platform::terminal {

// The protocol the picture would go by: none unless pictures are allowed and
// the terminal answered within the start's bound; kitty's where it took the
// graphics query, else sixel where its attributes name it.
enum class PictureKind { none, kitty, sixel };
PictureKind picture_kind(const TerminalAbilities& abilities, bool pictures_allowed);

// The largest cell a terminal is believed to have, in pixels: a text area
// that would make its cells larger is a claim, not a size.
inline constexpr int kMaxCellPixels = 256;

// What is known of the terminal's size.
struct TerminalSize {
  int columns = 0, rows = 0;
  PixelSize system;         // the text area as the system tells it (often unknown)
  PixelSize reported_area;  // the terminal's answer to CSI 14 t
  PixelSize reported_cell;  // its answer to CSI 16 t

  // A cell in pixels: as the terminal gave it, or the text area over the
  // cells; unknown when that makes no cell a terminal could have.
  PixelSize cell() const;
  // The text area in pixels, as well as it is known; unknown when no
  // plausible cell is known.
  PixelSize text_area() const;
};

}  // namespace platform::terminal
