// The keyboard queue: keystrokes as the BIOS delivers them, a character code
// and a scan code each, and the DOS console's habit of handing an extended
// key (character code 0) out as two bytes, 0 and then its scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

struct Key {
  std::uint8_t ascii = 0;  // 0 for an extended key
  std::uint8_t scan = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

class Keyboard {
 public:
  // Far more than the BIOS's 15 keystrokes, so that a paste reaches a line
  // input whole, but bounded: keys beyond it are dropped.
  static constexpr std::size_t kCapacity = 4096;

  // Queues a keystroke; returns false (and drops it) when the queue is full.
  bool push(Key key);
  // True while a byte is waiting, a pending scan code included.
  bool has_byte() const { return pending_scan_.has_value() || !queue_.empty(); }
  // Takes the next byte: an extended key gives 0 now and its scan code next.
  // Call only when has_byte().
  std::uint8_t take_byte();
  void clear();

 private:
  std::deque<Key> queue_;
  std::optional<std::uint8_t> pending_scan_;
};

}  // namespace platform
