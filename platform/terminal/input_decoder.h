// The input decoder: bytes from a terminal to DOS keystrokes. Typed text is
// UTF-8 and becomes code page 437; a character with no code page 437 form, or
// whose byte is a control code (a heart is 03h), becomes a refused character,
// never a control key. The escape sequences that xterm, VTE, kitty, Alacritty, rxvt,
// tmux/screen and the Linux console send for the extended keys become their
// scan codes. A lone Esc is told from the start of a sequence by time: the
// caller says when bytes arrived and when time has passed, so the decoder
// itself never reads a clock and never blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/keyboard.h"

namespace platform::terminal {

// How long an Esc waits for the rest of a sequence.
inline constexpr std::uint64_t kEscTimeoutMicros = 25'000;

class InputDecoder {
 public:
  // Decodes `size` bytes that arrived at `now_us`, appending the keys found.
  // A sequence cut off at the end is kept for the next call.
  void feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_us, std::vector<Key>& keys);

  // Settles what waits once its time is up: a lone Esc becomes the Esc key,
  // Esc [ and Esc O become Alt-[ and Alt-O, a cut-off sequence is dropped.
  void expire(std::uint64_t now_us, std::vector<Key>& keys);

  // When expire() has something to settle, if anything waits.
  std::optional<std::uint64_t> deadline() const;

 private:
  // Longer than any key's sequence; a longer one is dropped as it arrives.
  static constexpr std::size_t kMaxPending = 32;

  void decode(std::vector<Key>& keys, bool final);
  // Decodes one key or sequence at the start of pending_. Returns the bytes
  // used, or 0 when more bytes are needed.
  std::size_t decode_one(const std::uint8_t* p, std::size_t n, bool final, std::vector<Key>& keys);

  std::array<std::uint8_t, kMaxPending> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t pending_since_us_ = 0;
  bool discarding_ = false;  // inside an over-long sequence, until its final byte
};

}  // namespace platform::terminal
