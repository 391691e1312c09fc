#include "platform/bios/video_bios.h"

#include "platform/machine/machine.h"

namespace platform::bios {

namespace {

// The BIOS data byte 40:87h: its bit 7 holds the no-clear bit of the last
// mode set, which the video state call gives back in AL. Its other bits are
// the adapter's and are left alone.
constexpr std::uint16_t kBiosDataSegment = 0x0040;
constexpr std::uint32_t kVideoFlagsOffset = 0x87;
constexpr std::uint8_t kNoClearBit = 0x80;

std::uint8_t video_flags(const machine::Machine& m) { return m.memory.read(kBiosDataSegment, kVideoFlagsOffset); }

void record_dac(machine::Machine& m, std::uint8_t reg) {
  if (m.trace != nullptr) m.trace->dac_writes.push_back({m.now_us(), reg, m.vga.dac[reg]});
}

void set_dac(machine::Machine& m, std::uint8_t reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  m.vga.dac[reg] = machine::Rgb6{static_cast<std::uint8_t>(r & 0x3F), static_cast<std::uint8_t>(g & 0x3F),
                                 static_cast<std::uint8_t>(b & 0x3F)};
  record_dac(m, reg);
}

// AH=10h, the palette functions.
void palette_call(machine::Machine& m, machine::Regs& r) {
  machine::VgaText& vga = m.vga;
  switch (r.al()) {
    case 0x10:  // set one DAC register: the DAC's index port is 8 bits wide, so only BL counts
      // The IBM VGA BIOS writes it in the vertical retrace: it waits for the
      // next one to begin, and the call outlasts the retrace, so each call
      // lands in a frame of its own (a ramp of 63 calls spans 63 frames).
      m.wait_for_retrace();
      set_dac(m, r.bl(), r.dh(), r.ch(), r.cl());
      break;
    case 0x12:  // set a block of CX registers from the table at ES:DX
      // The DAC index auto-increments and wraps from 255 to 0, and the table's
      // address wraps at 1 MiB like any real-mode address, as the hardware
      // does: a block can reach neither past the DAC nor outside memory.
      for (std::uint32_t i = 0; i < r.cx; ++i) {
        std::uint8_t reg = static_cast<std::uint8_t>(r.bx + i);
        std::uint32_t off = r.dx + 3 * i;
        set_dac(m, reg, m.memory.read(r.es, off), m.memory.read(r.es, off + 1), m.memory.read(r.es, off + 2));
      }
      break;
    case 0x15: {  // read one DAC register
      machine::Rgb6 c = vga.dac[r.bl()];
      r.set_dh(c.r);
      r.set_ch(c.g);
      r.set_cl(c.b);
      break;
    }
    case 0x17:  // read a block of CX registers into the table at ES:DX, wrapping as for 12h
      for (std::uint32_t i = 0; i < r.cx; ++i) {
        machine::Rgb6 c = vga.dac[static_cast<std::uint8_t>(r.bx + i)];
        std::uint32_t off = r.dx + 3 * i;
        m.memory.write(r.es, off, c.r);
        m.memory.write(r.es, off + 1, c.g);
        m.memory.write(r.es, off + 2, c.b);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void int10(machine::Machine& m, machine::Regs& r) {
  if (m.trace != nullptr) m.trace->bios_calls.push_back(r);
  machine::VgaText& vga = m.vga;
  switch (r.ah()) {
    case 0x00:  // set video mode; AL is left as it was passed
      if ((r.al() & 0x7F) == 0x03) {
        const bool keep = (r.al() & kNoClearBit) != 0;
        vga.set_mode3(!keep);
        const std::uint8_t others = video_flags(m) & ~kNoClearBit;
        m.memory.write(kBiosDataSegment, kVideoFlagsOffset, keep ? others | kNoClearBit : others);
      }
      break;
    case 0x01:  // cursor shape
      vga.cursor_shape = r.cx;
      break;
    case 0x02:  // cursor position on page 0; a place off the screen is not taken
      if (r.bh() == 0 && machine::VgaText::on_screen(r.dl(), r.dh())) vga.move_cursor(r.dl(), r.dh());
      break;
    case 0x03:  // read cursor position and shape
      r.set_dh(static_cast<std::uint8_t>(vga.cursor_row()));
      r.set_dl(static_cast<std::uint8_t>(vga.cursor_col()));
      r.cx = vga.cursor_shape;
      break;
    case 0x06:  // scroll a rectangle up, new rows in attribute BH
      vga.scroll_up(r.cl(), r.ch(), r.dl(), r.dh(), r.al(), r.bh());
      break;
    case 0x0F:  // video state: mode (with the last set's no-clear bit), columns, active page
      r.ax = machine::Regs::pack(machine::kColumns, vga.mode | (video_flags(m) & kNoClearBit));
      r.set_bh(0);
      break;
    case 0x10:
      palette_call(m, r);
      break;
    default:  // not on our adapter: no effect
      break;
  }
}

}  // namespace platform::bios
