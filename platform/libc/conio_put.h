// The console library's character output, shared by cprintf and the echo of
// line input: one byte at the cursor in the current attribute, inside the
// window, with "\r", "\n", "\a" and "\b" acted on.
#pragma once

namespace platform::dos {
class Process;
}  // namespace platform::dos

namespace platform::libc {

void conio_put(dos::Process& p, unsigned char ch);

}  // namespace platform::libc
