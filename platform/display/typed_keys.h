// The keys a display gathered since it last filled the keyboard, and the
// break key among them: the same for every display that reads keys as events
// (the window, the web page).
#pragma once

#include <vector>

#include "platform/machine/keyboard.h"

namespace platform::display {

// Moves `keys`, in the order they came, into `keyboard` and empties `keys`.
// True when the break key (Ctrl-C) was among them: it and the keys after it
// are dropped, and the display's wait acts on it.
bool push_up_to_break(std::vector<machine::Key>& keys, machine::Keyboard& keyboard);

}  // namespace platform::display
