// The keyboard queue: keystrokes as the BIOS delivers them, a character code
// and a scan code each, and the DOS console's habit of handing an extended
// key (character code 0) out as two bytes, 0 and then its scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform::machine {

struct Key {
  std::uint8_t ascii = 0;  // 0 for an extended key
  std::uint8_t scan = 0;
  // A character was typed that no PC key makes: one that code page 437 lacks
  // or whose code is a control code. No program reads it; line input rings
  // the bell for it, as for any character it cannot take.
  bool refused = false;

  static constexpr Key refused_character() { return Key{0, 0, true}; }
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
  bool has_byte() const { return pending_scan_.has_value() || keys_ > 0; }
  // True while anything waits, a refused character included: what wakes a
  // program waiting for keys.
  bool has_input() const { return pending_scan_.has_value() || !queue_.empty(); }
  // Takes the next byte: an extended key gives 0 now and its scan code next.
  // Refused characters before it are dropped. Call only when has_byte().
  std::uint8_t take_byte();
  // Takes a refused character if one is next, for line input to answer.
  bool take_refused();
  // Drops the refused characters that are next: no program reads them.
  void drop_refused();
  void clear();

  // True while a program reads a line (DOS's buffered input): Ctrl-Z is then
  // a key that line input stores, not the terminal's key that stops the
  // program.
  bool reading_line() const { return reading_line_; }
  void set_reading_line(bool reading) { reading_line_ = reading; }

 private:
  std::deque<Key> queue_;
  std::size_t keys_ = 0;  // the queued entries that are keys, not refused characters
  std::optional<std::uint8_t> pending_scan_;
  bool reading_line_ = false;
};

}  // namespace platform::machine
