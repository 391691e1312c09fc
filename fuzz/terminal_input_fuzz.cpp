// The terminal input decoder on any bytes, arriving in pieces at any times:
// it never crashes, never yields more keys than bytes, and once its
// timeouts have passed nothing is left waiting. A control code comes only with
// the scan code of the key that makes it, never from a typed character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::terminal::InputDecoder;
  using platform::terminal::kEscTimeoutMicros;
  InputDecoder decoder;
  std::vector<platform::machine::Key> keys;
  std::uint64_t now = 0;
  std::size_t pos = 0;
  // The first byte of each piece says how long it is and how much time
  // passed before it arrived.
  while (pos < size) {
    std::uint8_t control = data[pos++];
    std::size_t length = std::min<std::size_t>(control & 0x1F, size - pos);
    now += static_cast<std::uint64_t>(control >> 5) * (kEscTimeoutMicros / 3);
    decoder.expire(now, keys);
    decoder.feed(data + pos, length, now, keys);
    pos += length;
  }
  // Once the longer of the two timeouts has passed (the Esc's, and the gap
  // after which a terminal's reply cut off is dropped), nothing waits.
  decoder.expire(now + std::max(kEscTimeoutMicros, platform::terminal::kReplyGapMicros), keys);
  if (decoder.deadline().has_value()) std::abort();
  if (keys.size() > size) std::abort();
  for (const platform::machine::Key& k : keys) {
    bool control = k.ascii != 0 && (k.ascii < 0x20 || k.ascii == 0x7F);
    if (control && k.scan == 0) std::abort();
  }
  return 0;
}
