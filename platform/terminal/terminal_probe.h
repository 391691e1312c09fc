// What the terminal can do, asked once at start: whether it speaks kitty's
// graphics protocol or sixel, its cell and text area in pixels, and whether
// it reads UTF-8. The queries go out in one write, the device attributes
// request last: every terminal answers that one, and in order, so its answer
// means every other answer there will be has come. The answers are read by
// the input decoder as reports; this only makes the queries and sums up the
// answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/terminal.h"

namespace platform::terminal {

// How long the terminal has to answer; one that has not by then is taken to
// answer nothing, and gets text as it always did.
inline constexpr std::uint64_t kProbeMicros = 200'000;

// The id of the one-pixel image that asks whether the graphics protocol is
// there.
inline constexpr int kGraphicsQueryId = 31;

// The cursor is put here to write the two-byte character whose width tells
// UTF-8 from an 8-bit charset (row 1 would answer like a modified F3 key).
inline constexpr int kProbeRow = 2;

// What the terminal said of itself.
struct TerminalAbilities {
  bool answered = false;               // the device attributes came within the bound
  std::vector<int> device_attributes;  // their numbers as given (62 ; 4 ; 22 ...)
  bool sixel = false;                  // attribute 4
  bool kitty_graphics = false;         // the graphics query was answered OK
  std::optional<bool> utf8;            // from the column after the two-byte character
  PixelSize text_area;                 // CSI 14 t's answer
  PixelSize cell;                      // CSI 16 t's answer
  PixelSize graphics_limit;            // XTSMGRAPHICS's: the largest sixel image it shows
};

// How long the start waits for a terminal asked to grow to say its new size
// (SIGWINCH); one that takes longer is followed when it does.
inline constexpr std::uint64_t kGrowMicros = 100'000;

// The largest of `room` that an image of at most `limit` pixels may take
// (all of it when the limit is unknown).
PixelSize within_limit(PixelSize room, PixelSize limit);

// The queries, in one string: the graphics query, the pixel sizes and the
// largest sixel image where `pictures` may be shown, the UTF-8 test (the character rubbed out again),
// the device attributes. Without pictures (--text, or through tmux or
// screen) only the last two go: a multiplexer passes neither of the others
// on, and takes the graphics query, an APC string, as its pane's title
// (tmux) or its status line (screen).
std::string probe_queries(bool pictures);

// Adds one report to what is known of the terminal. Returns true when the
// report was the device attributes, which end the probe.
bool take_probe_report(const TerminalReport& report, TerminalAbilities& abilities);

// A size as the terminal reported it (height, then width), or unknown when
// it is not one a terminal could have: 0, or more than kMaxReportedPixels.
inline constexpr int kMaxReportedPixels = 32'767;
PixelSize reported_size(int height, int width);

// The largest sixel image an XTSMGRAPHICS answer tells; unknown for a
// failed answer or a size no terminal has.
PixelSize graphics_limit_of(const TerminalReport& report);

}  // namespace platform::terminal
