/*
 * Pushes gathered keys in order until a Ctrl-C stops it.
 */
#include "platform/display/typed_keys.h"

#include "platform/text/ascii.h"

namespace platform::display {

bool push_up_to_break(std::vector<machine::Key>& keys, machine::Keyboard& keyboard) {
  bool typed_break = false;
  for (const machine::Key& k : keys) {
    if (k.ascii == text::ascii::kCtrlC) {
      typed_break = true;
      break;
    }
    keyboard.push(k);
  }
  // Also after a break, or the next call would meet the same Ctrl-C again.
  keys.clear();
  return typed_break;
}

}  // namespace platform::display
