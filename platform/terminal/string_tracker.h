// What the bytes a terminal has taken leave open. A control string (a
// graphics command of kitty's protocol, ESC _ G ... ESC \, or a sixel image,
// ESC P ... ESC \) cut off part way takes in whatever comes next, up to its
// end: kitty swallows everything until an ESC \, a restore sequence and the
// shell's prompt among it. And an image uploaded in chunks (m=1 on every
// chunk but the last) that stops after a whole chunk leaves kitty waiting
// for the next, which it would take from the next graphics command.
//
// The tracker follows every byte written, so that whoever writes next (the
// next frame, the restore sequence, a crash's handler) can first write what
// closes what is open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/sequences.h"

namespace platform::terminal {

class StringTracker {
 public:
  // Follows `bytes`, the next the terminal took.
  void took(std::string_view bytes);

  // Whether the bytes taken end inside a control string.
  bool inside_string() const { return state_ == State::string || state_ == State::string_escape; }
  // Whether they end inside a graphics command (APC), whose chunk is at most
  // a few kilobytes: worth finishing rather than cutting off. A sixel
  // image's DCS may run to megabytes, and is better cut off (and cancelled).
  bool inside_chunk() const { return inside_string() && introducer_ == '_'; }
  // Whether nothing is open: no string, and no upload waiting for its next
  // chunk.
  bool at_rest() const { return !inside_string() && !upload_open_; }

  // What brings the terminal back to its ground state: a string cut off is
  // ended (ST, or the rest of one begun; a sixel image's DCS is cancelled
  // with CAN instead, so that a terminal drops the part it got rather than
  // drawing it), then an upload cut off between chunks is ended. Empty when
  // nothing is open.
  std::string closer() const;

 private:
  enum class State : std::uint8_t { ground, escape, string, string_escape };
  // Whether the keys of the graphics command being read say more chunks
  // follow (m=1).
  bool keys_say_more() const;
  // The string is kitty's graphics command (APC G ...).
  bool graphics_command() const { return introducer_ == '_' && keys_size_ > 0 && keys_[0] == 'G'; }

  State state_ = State::ground;
  char introducer_ = 0;  // the string's: ']', 'P', '_', '^' or 'X'
  // The first bytes of an APC, up to its ';' or as many as fit: a graphics
  // command's keys.
  std::array<char, 128> keys_{};
  std::size_t keys_size_ = 0;
  bool keys_done_ = false;
  bool upload_open_ = false;  // the last graphics command said more chunks follow
};

}  // namespace platform::terminal
