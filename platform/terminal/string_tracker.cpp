/*
 * Runs a state machine over the output, byte by byte, whose state outlives each call, so a
 * sequence split between two writes is followed all the same. took() moves the state, collects an
 * APC's keys and settles at its ST whether an upload stays open. closer() changes none of this, so
 * its bytes must go through took() as well once written.
 */
#include "platform/terminal/string_tracker.h"

#include "platform/text/ascii.h"

namespace platform::terminal {

namespace {

using text::ascii::kEsc;
constexpr unsigned char kBel = 0x07, kCan = 0x18, kSub = 0x1A;

}  // namespace

void StringTracker::took(std::string_view bytes) {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::ground:
        if (b == kEsc) state_ = State::escape;
        break;
      case State::escape:
        if (seq::introduces_string(b)) {
          state_ = State::string;
          introducer_ = static_cast<char>(b);
          keys_size_ = 0;
          keys_done_ = false;
        } else if (b != kEsc) {
          state_ = State::ground;  // any other sequence holds no string
        }
        break;
      case State::string:
        if (b == kEsc) {
          state_ = State::string_escape;
        } else if (b == kCan || b == kSub) {
          state_ = State::ground;  // cancelled
        } else if (b == kBel && introducer_ == ']') {
          state_ = State::ground;  // BEL ends an OSC
        } else if (introducer_ == '_' && !keys_done_) {
          // A full buffer ends the keys as a ';' does, so the payload is never stored.
          if (b == ';' || keys_size_ == keys_.size())
            keys_done_ = true;
          else
            keys_[keys_size_++] = static_cast<char>(b);
        }
        break;
      case State::string_escape:
        if (b == '\\') {
          state_ = State::ground;
          // Other strings leave upload_open_ alone: an OSC between two chunks does not end the
          // upload.
          if (graphics_command()) upload_open_ = keys_say_more();
        } else if (b == kCan || b == kSub) {
          state_ = State::ground;
        } else if (b != kEsc) {
          // Taken as the string's by some terminals (kitty), as its end by
          // others (xterm): open, to be sure, since an ST more does no harm.
          state_ = State::string;
        }
        break;
    }
  }
}

bool StringTracker::keys_say_more() const {
  std::string_view keys(keys_.data(), keys_size_);
  keys.remove_prefix(1);  // the "G"
  while (!keys.empty()) {
    std::size_t comma = keys.find(',');
    // Whole keys are compared: "a=T,m=1" fails on "a=T", then matches, while "m=10" does not.
    if (keys.substr(0, comma) == "m=1") return true;
    if (comma == std::string_view::npos) break;
    keys.remove_prefix(comma + 1);
  }
  return false;
}

std::string StringTracker::closer() const {
  std::string out;
  bool upload_open = upload_open_;
  if (state_ == State::string_escape) {
    out += '\\';  // the ST begun
  } else if (state_ == State::string && introducer_ == 'P') {
    out += static_cast<char>(kCan);
  } else if (state_ == State::string) {
    out += static_cast<char>(kEsc);
    out += '\\';
  }
  // The ST above completes the command cut off, so its own keys replace the earlier chunk's: cut
  // off in the payload of an "m=0" chunk, the upload needs no further end.
  if (inside_string() && graphics_command()) upload_open = keys_say_more();
  if (upload_open) out += seq::kGraphicsUploadEnd;
  return out;
}

}  // namespace platform::terminal
