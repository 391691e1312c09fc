/*
 * Sends changed rectangles of a 32-bit surface to an X window as plain XPutImage requests. open
 * records the window's visual and depth and makes the graphics context, takes decides whether a
 * batch qualifies, and put sends it without repeating those checks, so takes must come first.
 */
#include "platform/window/x_image_put.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::window {

bool XImagePut::open(void* display, unsigned long window) {
  auto* d = static_cast<::Display*>(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, window, &attributes) == 0) return false;
  display_ = display;
  window_ = window;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  gc_ = XCreateGC(d, window, 0, nullptr);
  return gc_ != nullptr;
}

// Needs the X connection still open; a second call does nothing, as gc_ is null by then.
void XImagePut::close() {
  if (gc_ != nullptr) XFreeGC(static_cast<::Display*>(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
}

bool XImagePut::takes(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects) const {
  if (gc_ == nullptr || surface.format->BytesPerPixel != 4) return false;
  std::size_t bytes = 0;
  // Four bytes a pixel: a 640 by 16 strip adds 40960, and overlapping rectangles count twice.
  for (const SDL_Rect& r : rects) bytes += static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4;
  return bytes <= kLargestBytes;
}

bool XImagePut::put(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects) {
  auto* d = static_cast<::Display*>(display_);
  // The surface's own pixels, lent to the image: in the window's visual's
  // format, as SDL made the surface for it.
  XImage* image = XCreateImage(d, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
                               static_cast<char*>(surface.pixels), static_cast<unsigned>(surface.w),
                               static_cast<unsigned>(surface.h), 32, surface.pitch);
  if (image == nullptr) return false;
  for (const SDL_Rect& r : rects)
    XPutImage(d, window_, static_cast<GC>(gc_), image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  image->data = nullptr;  // not the image's to free
  XDestroyImage(image);
  // Xlib may hold the requests in its buffer; without the flush they could stay unsent while the
  // caller sleeps.
  XFlush(d);
  return true;
}

}  // namespace platform::window
