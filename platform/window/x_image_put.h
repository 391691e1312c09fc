// Rectangles of the window's surface sent to the X server as image data
// over the X connection, for frames that change little. SDL's own update
// puts the surface through shared memory and then waits for the server to
// say it is done with it (a round trip, so one more wake of the process
// for each frame, whatever its size); copied over the connection, the
// pixels are the server's once sent and nothing needs waiting for. Large
// frames (a whole new screen, a window on a very large desktop) still go
// SDL's way, where shared memory saves copying them; a palette ramp sends
// only the lines that show the colour it changes, and goes this way.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace platform::window {

class XImagePut {
 public:
  // The largest frame sent this way, in bytes of pixels: a text row or two
  // of a window on a large screen.
  static constexpr std::size_t kLargestBytes = 1 << 20;

  XImagePut() = default;
  XImagePut(const XImagePut&) = delete;
  XImagePut& operator=(const XImagePut&) = delete;

  // For the X window `window` on the Xlib display `display` (held as
  // pointers of no type here, so that Xlib's names stay out of the window's
  // header). False where the window's visual cannot be learnt.
  bool open(void* display, unsigned long window);
  // Frees what open made; the X connection must still be there.
  void close();
  // Whether `rects` of a surface are few enough bytes to go this way.
  bool takes(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects) const;
  // Sends `rects` of `surface` (the window's, in the window's visual) and
  // flushes them to the server. False if the image could not be made.
  bool put(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects);

 private:
  void* display_ = nullptr;  // ::Display*
  unsigned long window_ = 0;
  void* gc_ = nullptr;      // GC
  void* visual_ = nullptr;  // Visual*
  int depth_ = 0;
};

}  // namespace platform::window
