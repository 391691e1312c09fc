#include "platform/display/typed_keys.h"

#include "platform/text/ascii.h"

namespace platform {

bool push_up_to_break(std::vector<Key>& keys, Keyboard& keyboard) {
  bool typed_break = false;
  for (const Key& k : keys) {
    if (k.ascii == ascii::kCtrlC) {
      typed_break = true;
      break;
    }
    keyboard.push(k);
  }
  keys.clear();
  return typed_break;
}

}  // namespace platform
