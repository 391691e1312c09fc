// The console library's character output, shared by cprintf and the echo of
// line input: one byte at the cursor in the current attribute, inside the
// window, with "\r", "\n", "\a" and "\b" acted on.
#pragma once

namespace platform {

class Process;

void conio_put(Process& p, unsigned char ch);

}  // namespace platform
