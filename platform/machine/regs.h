// The 8086 registers that an int 10h call reads and writes, with their 8-bit
// halves, so that the video BIOS and its callers speak register values.
#pragma once

#include <cstdint>

namespace platform::machine {

struct Regs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0;

  static constexpr std::uint8_t hi(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
  static constexpr std::uint8_t lo(std::uint16_t r) { return static_cast<std::uint8_t>(r & 0xFF); }
  static constexpr std::uint16_t pack(std::uint8_t h, std::uint8_t l) { return static_cast<std::uint16_t>(h << 8 | l); }

  std::uint8_t ah() const { return hi(ax); }
  std::uint8_t al() const { return lo(ax); }
  std::uint8_t bh() const { return hi(bx); }
  std::uint8_t bl() const { return lo(bx); }
  std::uint8_t ch() const { return hi(cx); }
  std::uint8_t cl() const { return lo(cx); }
  std::uint8_t dh() const { return hi(dx); }
  std::uint8_t dl() const { return lo(dx); }
  void set_ah(std::uint8_t v) { ax = pack(v, al()); }
  void set_al(std::uint8_t v) { ax = pack(ah(), v); }
  void set_bh(std::uint8_t v) { bx = pack(v, bl()); }
  void set_bl(std::uint8_t v) { bx = pack(bh(), v); }
  void set_ch(std::uint8_t v) { cx = pack(v, cl()); }
  void set_cl(std::uint8_t v) { cx = pack(ch(), v); }
  void set_dh(std::uint8_t v) { dx = pack(v, dl()); }
  void set_dl(std::uint8_t v) { dx = pack(dh(), v); }

  friend bool operator==(const Regs&, const Regs&) = default;
};

}  // namespace platform::machine
