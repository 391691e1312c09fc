// How many colours the terminal can show, and a VGA colour in the form the
// terminal takes: 24-bit where it can, else the nearest of its 256 or its 16.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine/vga.h"

namespace platform::terminal {

enum class ColourDepth { truecolor, palette256, palette16 };

// From the environment a terminal sets: COLORTERM=truecolor/24bit or a
// terminal known for 24-bit colour; TERM=linux and other consoles have 16.
ColourDepth detect_colour_depth(const char* term, const char* colorterm);

// A colour as the terminal will be told it: 0xRRGGBB for 24-bit colour, or
// the index of the nearest palette entry. Equal codes show equally.
using ColourCode = std::uint32_t;

ColourCode colour_code(machine::Rgb rgb, ColourDepth depth);

// Appends the SGR parameters that select `code` as the foreground or the
// background (e.g. "38;2;170;170;170", "48;5;248", "94").
void append_sgr_colour(std::string& out, ColourCode code, ColourDepth depth, bool background);

// The entries of the xterm 256-colour palette past the 16 the user may have
// changed (the 6x6x6 cube and the grey ramp), and the VGA-like values the
// 16 ANSI colours are taken to have.
machine::Rgb xterm256_rgb(int index);
machine::Rgb ansi16_rgb(int index);

}  // namespace platform::terminal
