// The start's answers summed up and a display chosen, for any answer bytes
// and any size the system tells: what the answers say holds what the
// reports said (the device attributes end the probe; sixel is an attribute
// after the terminal's class; UTF-8 is the probe row's column), a cell is
// one a terminal could have, and the picture is chosen only where the
// terminal said it can show it and at a scale whose 720x400 pixels fit the
// room its protocol leaves (a sixel image never reaching the last row).
//
// The input: 2 bytes of columns, 2 of rows, 2 and 2 of the system's width
// and height in pixels, one of flags (bit 0: pictures allowed), then the
// answers as the terminal sent them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/property_check.h"
#include "platform/picture/picture.h"
#include "platform/terminal/display_choice.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/picture_painter.h"
#include "platform/terminal/sixel_graphics.h"
#include "platform/terminal/terminal_probe.h"

using namespace platform;
using namespace platform::terminal;

namespace {

int number(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHead = 9;
  if (size < kHead) return 0;
  TerminalSize known;
  known.columns = number(data) % 1024 + 1;
  known.rows = number(data + 2) % 1024 + 1;
  known.system = PixelSize{number(data + 4), number(data + 6)};
  bool allowed = (data[8] & 1) != 0;

  // The answers as the probe reads them: up to the device attributes.
  InputDecoder decoder;
  decoder.expect_answers(kProbeMicros);
  std::vector<machine::Key> keys;
  decoder.feed(data + kHead, size - kHead, 0, keys);
  decoder.expire(kAnswerEscTimeoutMicros, keys);
  TerminalAbilities a;
  bool ended = false;
  std::vector<TerminalReport> reports = decoder.take_reports();
  const TerminalReport* attributes = nullptr;
  for (const TerminalReport& r : reports) {
    if (ended) break;
    ended = take_probe_report(r, a);
    if (ended) attributes = &r;
  }

  // What the answers say.
  check(a.answered == (attributes != nullptr));
  if (attributes != nullptr) {
    check(a.device_attributes.size() == static_cast<std::size_t>(attributes->count));
    bool four = false;
    for (int i = 1; i < attributes->count; ++i) four = four || attributes->params[static_cast<std::size_t>(i)] == 4;
    check(a.sixel == four);
  } else {
    check(!a.sixel);
  }
  for (PixelSize s : {a.text_area, a.cell})
    check(!s.known() || (s.width <= kMaxReportedPixels && s.height <= kMaxReportedPixels));

  // The sizes reckoned from them.
  known.reported_area = a.text_area;
  known.reported_cell = a.cell;
  PixelSize cell = known.cell();
  PixelSize area = known.text_area();
  check(!cell.known() ||
        (cell.width >= 1 && cell.height >= 1 && cell.width <= kMaxCellPixels && cell.height <= kMaxCellPixels));
  check(!area.known() || cell.known());

  // The display chosen.
  PictureKind kind = picture_kind(a, allowed);
  if (kind != PictureKind::none) check(allowed && a.answered);
  if (kind == PictureKind::kitty) check(a.kitty_graphics);
  if (kind == PictureKind::sixel) check(a.sixel && !a.kitty_graphics);
  if (allowed && a.answered && (a.kitty_graphics || a.sixel)) check(kind != PictureKind::none);
  std::unique_ptr<PictureProtocol> protocol;
  if (kind == PictureKind::kitty) protocol = std::make_unique<KittyGraphics>();
  if (kind == PictureKind::sixel) protocol = std::make_unique<SixelGraphics>(cell);
  if (!protocol) return 0;
  PicturePainter painter(std::move(protocol));
  PixelSize room = painter.room(area);
  int scale = picture_scale(room);
  check(scale >= 0 && scale <= kMaxPictureScale);
  if (scale > 0) {
    check(area.known());
    check(picture::kWidth * scale <= area.width && picture::kHeight * scale <= room.height);
    if (kind == PictureKind::sixel) check(picture::kHeight * scale <= area.height - cell.height);
  }
  return 0;
}
