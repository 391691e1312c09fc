#include "platform/terminal/terminal_probe.h"

#include <algorithm>

#include "platform/terminal/append_number.h"
#include "platform/terminal/sequences.h"

namespace platform::terminal {

std::string probe_queries(bool pictures) {
  std::string q;
  if (pictures) {
    // A 1x1 RGB image to query, never stored or shown (a=q).
    q += seq::kGraphicsStart;
    q += "i=";
    append_number(q, kGraphicsQueryId);
    q += ",s=1,v=1,a=q,t=d,f=24;AAAA";
    q += seq::kSt;
    q += seq::kTextAreaPixelsQuery;  // the text area, then a cell, in pixels
    q += seq::kCellPixelsQuery;
    q += seq::kGraphicsLimitQuery;
  }
  // U+00E9 is two bytes: a UTF-8 terminal moves one column, another two.
  seq::append_cursor_position(q, kProbeRow, 1);
  q += "\xc3\xa9";
  q += seq::kCursorReport;
  seq::append_cursor_position(q, kProbeRow, 1);
  q += seq::kEraseToEnd;
  q += seq::kDeviceAttributes;
  return q;
}

PixelSize graphics_limit_of(const TerminalReport& report) {
  // A status other than 0 (success) tells no size.
  if (report.kind != TerminalReport::Kind::graphics_limit || report.params[1] != 0) return {};
  return reported_size(report.params[3], report.params[2]);
}

PixelSize within_limit(PixelSize room, PixelSize limit) {
  if (!limit.known()) return room;
  return PixelSize{std::min(room.width, limit.width), std::min(room.height, limit.height)};
}

PixelSize reported_size(int height, int width) {
  if (height <= 0 || width <= 0 || height > kMaxReportedPixels || width > kMaxReportedPixels) return {};
  return PixelSize{width, height};
}

bool take_probe_report(const TerminalReport& report, TerminalAbilities& abilities) {
  using Kind = TerminalReport::Kind;
  auto param = [&report](int i) { return report.params[static_cast<std::size_t>(i)]; };
  switch (report.kind) {
    case Kind::device_attributes:
      abilities.answered = true;
      abilities.device_attributes.assign(report.params.begin(), report.params.begin() + report.count);
      // The first number is the terminal's class; the attributes follow.
      abilities.sixel = std::find(abilities.device_attributes.begin() + std::min(report.count, 1),
                                  abilities.device_attributes.end(), 4) != abilities.device_attributes.end();
      return true;
    case Kind::cursor_position:
      if (param(0) == kProbeRow) abilities.utf8 = param(1) == 2;
      return false;
    case Kind::text_area_pixels:
      abilities.text_area = reported_size(param(1), param(2));
      return false;
    case Kind::cell_pixels:
      abilities.cell = reported_size(param(1), param(2));
      return false;
    case Kind::graphics_limit:
      abilities.graphics_limit = graphics_limit_of(report);
      return false;
    case Kind::graphics: {
      // "i=31;OK" for ours; an error ("i=31;ENOTSUPPORTED:...") or another
      // id is no.
      std::string ours = "i=" + std::to_string(kGraphicsQueryId) + ";";
      if (report.text.starts_with(ours)) abilities.kitty_graphics = report.text.substr(ours.size()) == "OK";
      return false;
    }
  }
  return false;
}

}  // namespace platform::terminal
