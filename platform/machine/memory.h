// The machine's conventional memory: the 1 MiB that real-mode segment:offset
// addresses reach. Addresses wrap at 1 MiB as on an 8086 (the A20 line off),
// so no segment and offset can point outside it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::machine {

class ConventionalMemory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;

  ConventionalMemory() : bytes_(kSize, 0) {}

  static constexpr std::uint32_t linear(std::uint16_t seg, std::uint32_t off) {
    return ((static_cast<std::uint32_t>(seg) << 4) + off) & (kSize - 1);
  }
  std::uint8_t read(std::uint16_t seg, std::uint32_t off) const { return bytes_[linear(seg, off)]; }
  void write(std::uint16_t seg, std::uint32_t off, std::uint8_t v) { bytes_[linear(seg, off)] = v; }
  std::uint8_t* data() { return bytes_.data(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::machine
