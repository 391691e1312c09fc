// A keystroke as one number, the form it crosses from the page's key table
// to the program's worker in: the character in bits 0-7, the scan code in
// bits 8-15, bit 16 for a refused character. A key event that gives no
// keystroke is -1.
#pragma once

#include <cstdint>

#include "platform/machine/keyboard.h"

namespace platform::web {

constexpr int kNoKeystroke = -1;

constexpr int pack_key(const machine::Key& key) { return key.ascii | key.scan << 8 | (key.refused ? 1 << 16 : 0); }

constexpr machine::Key unpack_key(int packed) {
  return machine::Key{static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>(packed >> 8 & 0xFF),
                      (packed & 1 << 16) != 0};
}

}  // namespace platform::web
